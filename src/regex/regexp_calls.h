// The RegExp members that the link methods use, called by name as a script
// calls them. Every failure of the object (a pattern that does not compile,
// the engine's work limit) comes back as its AutomationError.
#pragma once

#include <cstdint>
#include <utility>

#include "automation/dispatch_client.h"
#include "automation/ref.h"
#include "automation/variant.h"
#include "automation/variant_coerce.h"

namespace tevrak::links {

using RegExp = automation::Ref<automation::IDispatch>;

inline void setPattern(const RegExp& regExp, automation::Variant pattern) {
  automation::putProperty(regExp, "Pattern", std::move(pattern));
}

// Subjects go by reference, as a script passes its variables, so that a
// page's text is not copied into every call.
inline bool test(const RegExp& regExp, automation::Variant& subject) {
  return automation::toBoolean(automation::callMethod(regExp, "Test", automation::Variant::reference(subject)));
}

// Execute's matches collection: it keeps its matches when the object's
// pattern changes afterwards.
inline RegExp execute(const RegExp& regExp, automation::Variant& subject) {
  return automation::callMethod(regExp, "Execute", automation::Variant::reference(subject)).asObject();
}

inline std::int64_t countOf(const RegExp& collection) { return automation::getProperty(collection, "Count").asInt64(); }

inline automation::Variant itemOf(const RegExp& collection, std::int64_t index) {
  return automation::callMethod(collection, "Item", automation::Variant::int32(static_cast<std::int32_t>(index)));
}

// The text of capturing group index + 1 of a match (Empty when the group
// took no part).
inline automation::Variant subMatch(const RegExp& match, std::int64_t index) {
  return itemOf(automation::getProperty(match, "SubMatches").asObject(), index);
}

inline automation::Variant removeMatches(const RegExp& regExp, automation::Variant& subject) {
  return automation::callMethod(regExp, "Replace", automation::Variant::reference(subject), "");
}

}  // namespace tevrak::links
