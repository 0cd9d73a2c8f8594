/*
 * Lets a script use a dispatch object through an engine proxy whose traps look members up by name
 * at each access. The proxy's target owns the object reference in a hidden property. Reading a
 * method gives a native function that carries the target and member id; calling it invokes the
 * object, then runs the setters of the arguments that changed. Setters travel from the rewritten
 * call to the get trap in a hidden global list, which the next read of a string key on a proxy
 * takes and clears. installDispatchProxies must run before the first proxy is pushed, since it
 * creates the shared handler.
 */
#include "dispatch_proxy.h"

#include <optional>
#include <vector>

#include "automation/error_info.h"
#include "by_reference_calls.h"
#include "engine_text.h"
#include "owned_pointer.h"
#include "script_error.h"
#include "value_conversion.h"

namespace tevrak::web::script {

using automation::AutomationError;
using automation::DispId;
using automation::IDispatch;
using automation::InvokeKind;
using automation::Ref;
using automation::Variant;

namespace {

// The proxy's target owns the reference; the methods handed out keep the
// target alive and name their member.
constexpr OwnedPointer<Ref<IDispatch>> kObject(DUK_HIDDEN_SYMBOL("dispatch"));
constexpr const char* kTarget = DUK_HIDDEN_SYMBOL("target");
constexpr const char* kMemberId = DUK_HIDDEN_SYMBOL("memberId");
constexpr const char* kMemberName = DUK_HIDDEN_SYMBOL("memberName");
// On a method function: the whole pending list, with the member name still at index 0.
constexpr const char* kSetters = DUK_HIDDEN_SYMBOL("setters");
// On the target: names already found to be methods, so that later reads skip the property attempt.
constexpr const char* kMethods = DUK_HIDDEN_SYMBOL("methods");
// On the global object: [name, setter or null, ...] of the call being made.
constexpr const char* kPendingByReference = DUK_HIDDEN_SYMBOL("pendingByReference");
constexpr const char* kHandler = DUK_HIDDEN_SYMBOL("dispatchHandler");

IDispatch* objectOfTarget(duk_context* context, duk_idx_t index) {
  Ref<IDispatch>* object = kObject.at(context, index);
  return object ? object->get() : nullptr;
}

std::optional<DispId> findMember(IDispatch* object, std::string_view name) {
  DispId id = 0;
  // A missing member is an ordinary outcome here, so the error information of the failed lookup is
  // taken and dropped instead of being left for a later failure.
  if (automation::failed(object->getIdOfName(name, &id))) {
    (void)automation::takeErrorInfo();
    return std::nullopt;
  }
  return id;
}

// Whether a property read failed only because the member is a method (or
// needs arguments), so that the read should hand out the method instead.
bool isMethodOnly(automation::HResult status) {
  return status == automation::code::kMemberNotFound || status == automation::code::kBadParamCount;
}

// A value the callee may have replaced: strings and byte arrays are shared
// between copies, so a new value is a new buffer.
bool sameValue(const Variant& before, const Variant& after) {
  // A change of kind counts as a change even when the number is equal, for example Int32 1
  // replaced by Double 1.0.
  if (before.ownKind() != after.ownKind()) return false;
  switch (after.ownKind()) {
    case automation::VariantKind::String:
      return before.sharedString() == after.sharedString();
    case automation::VariantKind::Bytes:
      return before.asBytes().data() == after.asBytes().data();
    case automation::VariantKind::Int16:
    case automation::VariantKind::Int32:
    case automation::VariantKind::Double:
      return before.asDouble() == after.asDouble();
    case automation::VariantKind::Boolean:
      return before.asBoolean() == after.asBoolean();
    case automation::VariantKind::Object:
      return before.asObject() == after.asObject();
    default:
      return true;
  }
}

// Takes the setters that the rewritten call left for member `name`.
bool takePendingSetters(duk_context* context, std::string_view name) {
  duk_push_global_object(context);
  duk_get_prop_string(context, -1, kPendingByReference);
  bool matches = false;
  if (duk_is_array(context, -1)) {
    duk_get_prop_index(context, -1, 0);
    matches = textAt(context, -1) == name;
    duk_pop(context);
  }
  duk_push_undefined(context);
  // Cleared on a mismatch too: a call on an ordinary object never takes its list, which would
  // otherwise linger. The global object is at -3 here, below the list and the undefined.
  duk_put_prop_string(context, -3, kPendingByReference);
  if (matches) {
    // On true the list stays on top of the stack and the caller must consume it; on false the
    // stack is as it was.
    duk_remove(context, -2);  // [pending]
  } else {
    duk_pop_2(context);
  }
  return matches;
}

duk_ret_t callMember(duk_context* context) {
  return nativeCall(context, [&] {
    // Read before anything is pushed, while the stack holds just the arguments at 0 to count - 1.
    duk_idx_t count = duk_get_top(context);
    duk_push_current_function(context);
    duk_idx_t function = duk_get_top_index(context);
    duk_get_prop_string(context, function, kTarget);
    IDispatch* object = objectOfTarget(context, -1);
    duk_pop(context);
    if (!object) throw AutomationError::objectNotSet();
    duk_get_prop_string(context, function, kMemberId);
    auto id = static_cast<DispId>(duk_get_int(context, -1));
    duk_pop(context);

    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(count));
    for (duk_idx_t i = 0; i < count; ++i) values.push_back(variantAt(context, i));
    const std::vector<Variant> before = values;
    std::vector<Variant> references;
    references.reserve(values.size());
    // The references point into values, so values must not grow or be reassigned from here until
    // the write-back is done; before keeps the original contents for comparison.
    for (Variant& value : values) references.push_back(Variant::reference(value));

    Variant result;
    // A failure throws here, so no setter runs and the page's variables keep their values.
    automation::check(object->invoke(id, InvokeKind::Method | InvokeKind::PropertyGet, references, &result));

    duk_get_prop_string(context, function, kSetters);
    if (duk_is_array(context, -1)) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (sameValue(before[i], values[i])) continue;
        // Index 0 holds the name, hence i + 1: for m("x", e) the list is ["m", null, setter], and
        // e, argument 1, finds its setter at 2. A null entry means the change has nowhere to go.
        duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(i + 1));
        if (duk_is_function(context, -1)) {
          pushVariant(context, values[i]);
          // The call replaces the setter and its argument with one return value, so the single pop
          // below fits both branches.
          duk_call(context, 1);
        }
        duk_pop(context);
      }
    }
    duk_pop(context);
    pushVariant(context, result);
    return duk_ret_t{1};
  });
}

// Leaves just the function on the stack. With setters, the pending list must be on top at entry
// and is consumed. target must be a non-negative index, as it is used after a push.
void pushMember(duk_context* context, duk_idx_t target, DispId id, std::string_view name, bool withSetters) {
  duk_push_c_function(context, callMember, DUK_VARARGS);
  duk_dup(context, target);
  duk_put_prop_string(context, -2, kTarget);
  duk_push_int(context, id);
  duk_put_prop_string(context, -2, kMemberId);
  pushText(context, name);
  duk_put_prop_string(context, -2, kMemberName);
  if (withSetters) {
    duk_dup(context, -2);  // the pending list below the function
    duk_put_prop_string(context, -2, kSetters);
    duk_remove(context, -2);
  }
}

bool knownMethod(duk_context* context, duk_idx_t target, std::string_view name) {
  bool known = false;
  // Without the list, undefined is pushed, and asking that for a property would throw; hence the
  // check. The pop is due either way.
  if (duk_get_prop_string(context, target, kMethods))
    known = duk_has_prop_lstring(context, -1, name.data(), name.size());
  duk_pop(context);
  return known;
}

void rememberMethod(duk_context* context, duk_idx_t target, std::string_view name) {
  if (!duk_get_prop_string(context, target, kMethods)) {
    duk_pop(context);
    // Bare, so without a prototype: otherwise the lookup in knownMethod would find inherited names
    // such as "toString" and take them for methods.
    duk_push_bare_object(context);
    duk_dup(context, -1);
    duk_put_prop_string(context, target, kMethods);
  }
  duk_push_true(context);
  duk_put_prop_lstring(context, -2, name.data(), name.size());
  duk_pop(context);
}

// get(target, key, receiver)
duk_ret_t getTrap(duk_context* context) {
  return nativeCall(context, [&] {
    if (!duk_is_string(context, 1)) return duk_ret_t{0};
    const std::string name = textAt(context, 1);
    IDispatch* object = objectOfTarget(context, 0);
    // Taken before the member lookup, so that the list is cleared even when the name is unknown.
    bool withSetters = takePendingSetters(context, name);
    std::optional<DispId> id = object ? findMember(object, name) : std::nullopt;
    if (!id) {
      if (withSetters) duk_pop(context);
      return duk_ret_t{0};
    }
    // Setters prove that a call follows, so the property read is skipped. Otherwise the read is
    // tried first, and a method-only failure is remembered: a second x.m() goes straight to
    // pushMember.
    if (!withSetters && !knownMethod(context, 0, name)) {
      Variant value;
      automation::HResult status = object->invoke(*id, InvokeKind::PropertyGet, {}, &value);
      if (automation::succeeded(status)) {
        pushVariant(context, value);
        return duk_ret_t{1};
      }
      if (!isMethodOnly(status)) automation::throwStatus(status);
      (void)automation::takeErrorInfo();
      rememberMethod(context, 0, name);
    }
    pushMember(context, 0, *id, name, withSetters);
    return duk_ret_t{1};
  });
}

// set(target, key, value, receiver)
duk_ret_t setTrap(duk_context* context) {
  return nativeCall(context, [&] {
    IDispatch* object = objectOfTarget(context, 0);
    if (!object || !duk_is_string(context, 1)) throw AutomationError::objectNotSet();
    const std::string name = textAt(context, 1);
    std::optional<DispId> id = findMember(object, name);
    // Unlike a read, which gives undefined for an unknown name, an assignment throws.
    if (!id) throw AutomationError::unknownName(name);
    Variant value = variantAt(context, 2);
    automation::check(object->invoke(*id, InvokeKind::PropertyPut, std::span<Variant>(&value, 1), nullptr));
    // A set trap must return a true value; a false one makes the assignment a TypeError in strict
    // code.
    duk_push_true(context);
    return duk_ret_t{1};
  });
}

duk_ret_t finalizeTarget(duk_context* context) {
  kObject.release(context);
  return 0;
}

// __tevrakByRef(name, setter...): notes the setters for the member call that
// follows at once, and gives back the name.
duk_ret_t noteByReference(duk_context* context) {
  duk_idx_t count = duk_get_top(context);
  duk_push_array(context);
  for (duk_idx_t i = 0; i < count; ++i) {
    duk_dup(context, i);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i));
  }
  // One slot is enough because a member is read before its call's arguments are evaluated: in
  // a.b(c.d(e)) the inner list is stored only after b has been read.
  duk_put_global_string(context, kPendingByReference);
  duk_dup(context, 0);
  return 1;
}

}  // namespace

void installDispatchProxies(duk_context* context) {
  duk_push_c_function(context, noteByReference, DUK_VARARGS);
  duk_put_global_lstring(context, kByReferenceFunction.data(), kByReferenceFunction.size());
  // Bare, so that nothing a script adds to Object.prototype can act as a trap. Operations other
  // than get and set, such as "in" or delete, go to the plain target.
  duk_push_bare_object(context);
  duk_push_c_function(context, getTrap, 3);
  duk_put_prop_string(context, -2, "get");
  duk_push_c_function(context, setTrap, 4);
  duk_put_prop_string(context, -2, "set");
  duk_put_global_string(context, kHandler);
}

void pushDispatchProxy(duk_context* context, Ref<IDispatch> object) {
  auto owned = std::make_unique<Ref<IDispatch>>(std::move(object));
  duk_idx_t target = duk_push_object(context);
  // Set before the pointer is attached, so the target never holds a reference without a finalizer;
  // a finalizer that finds no pointer deletes null, which does nothing.
  duk_push_c_function(context, finalizeTarget, 1);
  duk_set_finalizer(context, target);
  kObject.attach(context, target, std::move(owned));
  duk_get_global_string(context, kHandler);
  // Consumes the target and the handler and leaves the proxy in their place.
  duk_push_proxy(context, 0);
}

// Works on the proxy itself because the engine passes hidden keys straight to the target, without
// calling the get trap.
IDispatch* dispatchAt(duk_context* context, duk_idx_t index) { return objectOfTarget(context, index); }

}  // namespace tevrak::web::script
