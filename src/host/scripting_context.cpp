/*
 * Serves a fixed list of named values as read-only properties. A caller first turns a name into an
 * id, which is the entry's position plus one, and then reads the value with that id. The shown
 * methods leave the list as it was built, so ids stay good for the object's life.
 */
#include "host/scripting_context.h"

#include "automation/error_info.h"
#include "automation/text_compare.h"

namespace tevrak::host {

using automation::AutomationError;
using automation::InvokeKind;

ScriptingContext::ScriptingContext(std::vector<std::pair<std::string, Variant>> properties)
    : properties_(std::move(properties)) {}

HResult ScriptingContext::getIdOfName(std::string_view name, automation::DispId* id) noexcept {
  if (!id) return automation::code::kPointer;
  // The first match wins if two names differ only in case. An entry at index 3 gets id 4.
  for (std::size_t i = 0; i < properties_.size(); ++i) {
    if (automation::equalsIgnoringAsciiCase(properties_[i].first, name)) {
      *id = static_cast<automation::DispId>(i + 1);
      return automation::code::kOk;
    }
  }
  // Building the description may fail for want of memory; the guard turns
  // that into its status too.
  return automation::statusOf([&] { return automation::statusFromError(AutomationError::unknownName(name)); });
}

HResult ScriptingContext::invoke(automation::DispId id, InvokeKind kind, std::span<Variant> arguments,
                                 Variant* result) noexcept {
  return automation::statusOf([&] {
    // Rejects zero and negative ids before the subtraction below. With five properties, id 5 reads
    // the last and 6 fails; no name is known here, hence the "?".
    if (id < 1 || static_cast<std::size_t>(id) > properties_.size()) throw AutomationError::memberNotFound("?");
    const auto& [name, value] = properties_[static_cast<std::size_t>(id - 1)];
    if (!automation::allows(kind, InvokeKind::PropertyGet)) throw AutomationError::memberNotFound(name);
    if (!arguments.empty()) throw AutomationError::badParamCount(name, 0, arguments.size());
    if (result) *result = value;
    return automation::code::kOk;
  });
}

}  // namespace tevrak::host
