// The RegExp members that the component's methods use, called by name as a
// script calls them. Every failure of the object (a pattern that does not compile,
// the engine's work limit) comes back as its AutomationError.
#pragma once

#include <cstdint>
#include <utility>

#include "automation/dispatch_client.h"
#include "automation/ref.h"
#include "automation/variant.h"
#include "automation/variant_coerce.h"
#include "regex/regexp_client.h"

namespace tevrak::regex {

using RegExp = automation::Ref<automation::IDispatch>;

// A new object with IgnoreCase, Global and MultiLine set to true, in the
// order the caller names them.
template <typename... Names>
RegExp createRegExpWith(Names... flagNames) {
  RegExp regExp = createRegExp();
  (automation::putProperty(regExp, flagNames, automation::Variant::boolean(true)), ...);
  return regExp;
}

inline void setPattern(const RegExp& regExp, automation::Variant pattern) {
  automation::putProperty(regExp, "Pattern", std::move(pattern));
}

// A variable goes by reference, as a script passes its variables, so that
// a page's text is not copied into every call; a constant goes by value.
inline bool test(const RegExp& regExp, automation::Variant& subject) {
  return automation::toBoolean(automation::callMethod(regExp, "Test", automation::Variant::reference(subject)));
}
inline bool test(const RegExp& regExp, const automation::Variant& subject) {
  return automation::toBoolean(automation::callMethod(regExp, "Test", subject));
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

// Group index + 1 of the first match that Execute finds; callers ask only
// after Test accepted the same subject.
inline automation::Variant subMatchOfFirstMatch(const RegExp& regExp, const automation::Variant& subject,
                                                std::int32_t index) {
  const RegExp matches = automation::callMethod(regExp, "Execute", subject).asObject();
  const RegExp match = automation::callMethod(matches, "Item", automation::Variant::int32(0)).asObject();
  const RegExp subMatches = automation::getProperty(match, "SubMatches").asObject();
  return automation::callMethod(subMatches, "Item", automation::Variant::int32(index));
}

inline automation::Variant removeMatches(const RegExp& regExp, automation::Variant& subject) {
  return automation::callMethod(regExp, "Replace", automation::Variant::reference(subject), "");
}

}  // namespace tevrak::regex
