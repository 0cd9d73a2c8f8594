// The counters of getLinks are 16-bit integers, and automation arithmetic
// widens a 16-bit result that no longer fits to 32 bits instead of failing,
// so a page with more than 32767 accepted links still gets its count.
#pragma once

#include <cstdint>
#include <limits>

#include "automation/variant.h"

namespace tevrak::links {

inline automation::Variant automationInteger(std::int32_t value) {
  if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max())
    return automation::Variant::int16(static_cast<std::int16_t>(value));
  return automation::Variant::int32(value);
}

}  // namespace tevrak::links
