// The value of one cookie in a request's Cookie header ("a=1; b=2"), as
// the server reads its own cookies (the token's, the session's): the first
// pair whose name is exactly the one asked for, its value up to the next
// ";", taken as it came.
#pragma once

#include <optional>
#include <string_view>

namespace tevrak::web {

// Nothing when no pair has the name; an empty value is a value.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) noexcept;

}  // namespace tevrak::web
