// The largest response body the request object accepts.
#pragma once

#include <cstdint>

namespace tevrak::platform::internal {

inline constexpr std::uint64_t kDefaultMaxBody = 64ull * 1024 * 1024;

// TEVRAK_MAX_BODY in bytes, or kDefaultMaxBody when it is unset or empty.
// Throws AutomationError (kInvalidArgument) when it is not a whole number.
std::uint64_t maxBodySize();

}  // namespace tevrak::platform::internal
