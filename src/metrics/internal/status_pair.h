// The status pair that the metric methods fetch with the component's own
// getHTML2, each with a charset hint in a value of its own.
#pragma once

#include <string>

#include "automation/error_info.h"
#include "automation/variant.h"
#include "automation/variant_coerce.h"
#include "interface/friend_link_interface.h"

namespace tevrak::metrics {

inline automation::Variant fetchStatusPair(component::_friendLink& self, std::string url, const char* hint) {
  automation::Variant address(std::move(url));
  automation::Variant encode(hint);
  automation::Variant pair;
  automation::check(self.getHTML2(&address, &encode, &pair));
  return pair;
}

// Whether the failure flag, element 0, equals 1. When getHTML2 answered
// Empty instead of a pair, reading the element fails with the type-mismatch
// error, which reaches the page.
inline bool fetchFailed(const automation::Variant& pair) {
  return automation::looselyEquals(pair.asArray().at(0), automation::Variant::int16(1));
}

// Element 1: the page text, or the failure's text when fetchFailed().
inline automation::Variant pairText(const automation::Variant& pair) { return pair.asArray().at(1); }

}  // namespace tevrak::metrics
