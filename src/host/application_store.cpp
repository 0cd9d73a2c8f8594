/*
 * Holds the values that pages share and offers them both as direct calls and through name-and-id
 * dispatch. Reads and writes first take a shared pointer to the current set of values, which
 * useValues() can replace at any time, and then work on that set. Dispatch goes through a static
 * member table, except for assignments to Value, which invoke() handles itself. Lock and Unlock
 * work on a separate lock that pages take explicitly.
 */
#include "host/application_store.h"

#include "automation/error_info.h"
#include "automation/variant_coerce.h"

namespace tevrak::host {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;

// The mutex covers only the copying of the pointer. A caller that got the old set before
// useValues() replaced it keeps that set alive and finishes its work on it.
std::shared_ptr<ApplicationValues> ApplicationStore::values() const {
  const automation::MutexLock guard(mutex_);
  return values_;
}

void ApplicationStore::useValues(std::shared_ptr<ApplicationValues> values) {
  const automation::MutexLock guard(mutex_);
  values_ = std::move(values);
}

HResult ApplicationStore::getValue(std::string_view name, Variant* value) noexcept {
  if (!value) return automation::code::kPointer;
  return automation::statusOf([&] {
    *value = values()->get(name);
    return automation::code::kOk;
  });
}

HResult ApplicationStore::putValue(std::string_view name, const Variant& value) noexcept {
  return automation::statusOf([&] {
    // Store the value itself, never a reference into a caller's variable.
    Variant stored = value.target();
    // Checked on the target, so an object passed through a reference is refused as well.
    if (stored.kind() == automation::VariantKind::Object) {
      throw automation::AutomationError::withCode(automation::code::kInvalidArgument,
                                                  "An object cannot be stored in the application store");
    }
    values()->put(name, stored);
    return automation::code::kOk;
  });
}

// Takes pageLock_, not mutex_, and getValue and putValue do not take pageLock_ themselves. It
// therefore holds back other callers of lock(), not a page that reads or writes without locking.
HResult ApplicationStore::lock() noexcept {
  pageLock_.lock();
  return automation::code::kOk;
}

HResult ApplicationStore::unlock() noexcept {
  pageLock_.unlock();
  return automation::code::kOk;
}

std::vector<std::pair<std::string, Variant>> ApplicationStore::contents() const { return values()->contents(); }

namespace {
const DispatchTable<ApplicationStore>& applicationTable() {
  static constexpr DispatchMember<ApplicationStore> kMembers[] = {
      {"Value", 0, InvokeKind::PropertyGet | InvokeKind::Method | InvokeKind::PropertyPut, 1,
       [](ApplicationStore& self, InvokeKind kind, std::span<Variant> arguments) {
         Variant value;
         if (kind == InvokeKind::PropertyPut) {
           throw automation::AutomationError::badParamCount("Value", 2, 1);
         }
         // The status is turned back into an exception, so the member can return its value
         // directly.
         automation::check(self.getValue(automation::toText(arguments[0]), &value));
         return value;
       }},
      {"Lock", 1, InvokeKind::Method, 0,
       [](ApplicationStore& self, InvokeKind, std::span<Variant>) {
         automation::check(self.lock());
         return Variant();
       }},
      {"Unlock", 2, InvokeKind::Method, 0,
       [](ApplicationStore& self, InvokeKind, std::span<Variant>) {
         automation::check(self.unlock());
         return Variant();
       }},
  };
  static const DispatchTable<ApplicationStore> kTable{kMembers};
  return kTable;
}
}  // namespace

HResult ApplicationStore::getIdOfName(std::string_view name, automation::DispId* id) noexcept {
  return applicationTable().getIdOfName(name, id);
}

// The table gives Value one argument, the name, so an assignment is caught before the table is
// asked. Value("hits") = 5 arrives with the arguments "hits" and 5 and becomes putValue("hits",
// 5).
HResult ApplicationStore::invoke(automation::DispId id, InvokeKind kind, std::span<Variant> arguments,
                                 Variant* result) noexcept {
  // Value(name) = x carries the name and the value: two arguments.
  if (id == 0 && kind == InvokeKind::PropertyPut) {
    if (arguments.size() != 2) {
      // Building the error can itself throw, for want of memory, and this method is noexcept, so
      // it is built inside statusOf.
      return automation::statusOf([&] {
        return automation::statusFromError(automation::AutomationError::badParamCount("Value", 2, arguments.size()));
      });
    }
    // Converting the name to text can fail, so it too happens inside statusOf.
    return automation::statusOf([&] { return putValue(automation::toText(arguments[0]), arguments[1]); });
  }
  return applicationTable().invoke(*this, id, kind, arguments, result);
}

}  // namespace tevrak::host
