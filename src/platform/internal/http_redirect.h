// The rules for following a redirect.
#pragma once

#include <string_view>

namespace tevrak::platform::internal {

inline constexpr int kMaxRedirects = 10;

// 301, 302, 303, 307 and 308 send the client on; other 3xx answers (304 Not
// Modified, 300 Multiple Choices) are the final response.
bool isRedirectStatus(int status) noexcept;

// Whether two prepared addresses have the same scheme, host and port, in
// which case headers that carry credentials may go to both.
bool sameOrigin(std::string_view first, std::string_view second) noexcept;

// Whether a header the caller set must stay with the original host.
bool isOriginBoundHeader(std::string_view name) noexcept;

}  // namespace tevrak::platform::internal
