/*
 * Gives scripts the global VBArray, whose objects each own a VariantArray through a hidden
 * pointer. A script's "new VBArray(x)" converts x in construct and passes the array to
 * pushVbArray, the same path native results take. The methods reach the array again through
 * thisArray, and the finalizer frees it. installVbArray must run first in each global environment,
 * because pushVbArray looks the shared prototype up there.
 */
#include "vb_array.h"

#include "automation/variant.h"
#include "owned_pointer.h"
#include "script_error.h"
#include "value_conversion.h"

namespace tevrak::web::script {

using automation::AutomationError;
using automation::VariantArray;

namespace {

constexpr OwnedPointer<VariantArray> kArray(DUK_HIDDEN_SYMBOL("vbArray"));
constexpr const char* kPrototype = DUK_HIDDEN_SYMBOL("vbArrayPrototype");

// The reference outlives the pop because the running call still holds its this value, and with it
// the array.
const VariantArray& thisArray(duk_context* context) {
  duk_push_this(context);
  const VariantArray* array = kArray.at(context, -1);
  duk_pop(context);
  if (!array) throw AutomationError::typeMismatch("VBArray method called on another object");
  return *array;
}

// Only dimension 1 exists; the argument may be left out.
void checkDimension(duk_context* context) {
  // The argument is cut to a whole number first: lbound(1.9) passes as 1, while lbound(null)
  // becomes 0 and throws.
  if (duk_get_top(context) > 0 && !duk_is_undefined(context, 0) && duk_to_int(context, 0) != 1)
    throw AutomationError::subscriptOutOfRange();
}

duk_ret_t construct(duk_context* context) {
  return nativeCall(context, [&] {
    automation::Variant value = variantAt(context, 0);
    if (value.kind() != automation::VariantKind::Array) throw AutomationError::typeMismatch("VBArray expects an array");
    pushVbArray(context, value.asArray());
    // An object returned from a constructor replaces the default this, so "new VBArray(x)" yields
    // the object pushed above.
    return duk_ret_t{1};
  });
}

duk_ret_t toArray(duk_context* context) {
  return nativeCall(context, [&] {
    const VariantArray& array = thisArray(context);
    duk_idx_t result = duk_push_array(context);
    duk_uarridx_t position = 0;
    for (const automation::Variant& element : array.elements()) {
      pushVariant(context, element);
      // Positions count from 0 whatever the lower bound, so bounds 1 to 3 give script indices 0 to
      // 2.
      duk_put_prop_index(context, result, position++);
    }
    return duk_ret_t{1};
  });
}

duk_ret_t lowerBound(duk_context* context) {
  return nativeCall(context, [&] {
    checkDimension(context);
    duk_push_number(context, static_cast<double>(thisArray(context).lowerBound()));
    return duk_ret_t{1};
  });
}

duk_ret_t upperBound(duk_context* context) {
  return nativeCall(context, [&] {
    checkDimension(context);
    duk_push_number(context, static_cast<double>(thisArray(context).upperBound()));
    return duk_ret_t{1};
  });
}

duk_ret_t getItem(duk_context* context) {
  return nativeCall(context, [&] {
    const VariantArray& array = thisArray(context);
    if (duk_get_top(context) != 1)
      throw AutomationError::badParamCount("getItem", 1, static_cast<std::size_t>(duk_get_top(context)));
    double index = duk_to_number(context, 0);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too:
    // getItem('abc') throws here instead of reaching a cast with no defined result. Fractions are
    // cut, so 1.9 reads element 1.
    if (!(index >= -2147483648.0 && index <= 2147483647.0)) throw AutomationError::subscriptOutOfRange();
    pushVariant(context, array.at(static_cast<long>(index)));
    return duk_ret_t{1};
  });
}

duk_ret_t dimensions(duk_context* context) {
  return nativeCall(context, [&] {
    duk_push_int(context, thisArray(context).hasBounds() ? 1 : 0);
    return duk_ret_t{1};
  });
}

duk_ret_t finalize(duk_context* context) {
  kArray.release(context);
  return 0;
}

}  // namespace

void installVbArray(duk_context* context) {
  duk_push_c_function(context, construct, 1);
  duk_push_object(context);
  const duk_function_list_entry methods[] = {
      {"toArray", toArray, 0},           {"lbound", lowerBound, DUK_VARARGS}, {"ubound", upperBound, DUK_VARARGS},
      {"getItem", getItem, DUK_VARARGS}, {"dimensions", dimensions, 0},       {nullptr, nullptr, 0}};
  duk_put_function_list(context, -1, methods);
  // The prototype is stored twice: on the constructor (at -3 after this copy) and under a hidden
  // global name. pushVbArray uses the hidden one, so a page that overwrites VBArray does not break
  // arrays pushed later.
  duk_dup(context, -1);
  duk_put_prop_string(context, -3, "prototype");
  duk_put_global_string(context, kPrototype);
  duk_put_global_string(context, "VBArray");
}

void pushVbArray(duk_context* context, VariantArray array) {
  auto owned = std::make_unique<VariantArray>(std::move(array));
  duk_idx_t object = duk_push_object(context);
  duk_get_global_string(context, kPrototype);
  duk_set_prototype(context, object);
  // The finalizer first: once the pointer is attached, nothing may throw
  // before the object can free it.
  duk_push_c_function(context, finalize, 1);
  duk_set_finalizer(context, object);
  kArray.attach(context, object, std::move(owned));
}

const VariantArray* vbArrayAt(duk_context* context, duk_idx_t index) { return kArray.at(context, index); }

}  // namespace tevrak::web::script
