// The RegExp members that the metric methods use, called by name as a script
// calls them. Every failure of the object (a pattern that does not compile,
// the engine's work limit) comes back as its AutomationError.
#pragma once

#include <cstdint>
#include <utility>

#include "automation/dispatch_client.h"
#include "automation/ref.h"
#include "automation/variant.h"
#include "automation/variant_coerce.h"
#include "regex/regexp_client.h"

namespace tevrak::metrics {

using RegExp = automation::Ref<automation::IDispatch>;

// A new object with IgnoreCase, Global and MultiLine set to true, in the
// order the caller names them.
template <typename... Names>
RegExp createRegExpWith(Names... flagNames) {
  RegExp regExp = regex::createRegExp();
  (automation::putProperty(regExp, flagNames, automation::Variant::boolean(true)), ...);
  return regExp;
}

inline void setPattern(const RegExp& regExp, automation::Variant pattern) {
  automation::putProperty(regExp, "Pattern", std::move(pattern));
}

inline bool test(const RegExp& regExp, const automation::Variant& subject) {
  return automation::toBoolean(automation::callMethod(regExp, "Test", subject));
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

}  // namespace tevrak::metrics
