// International host names in their ASCII (IDNA) form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tevrak::platform::internal {

// The ASCII form of a UTF-8 host name ("例子.test" -> "xn--fsqu00a.test"),
// or nothing when the name is not a valid international name; the reason
// goes to `problem`. Done here rather than by libcurl, whose conversion
// depends on the process locale. The result may hold ASCII other than
// letters, digits, hyphens and dots (full-width "@" maps to "@"): the caller
// refuses such a name.
std::optional<std::string> asciiHostName(std::string_view host, std::string& problem);

}  // namespace tevrak::platform::internal
