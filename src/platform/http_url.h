// Checking an address before a request is opened.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::platform {

// Returns the address to request: http and https only. Spaces and non-ASCII
// bytes after the host are percent-encoded (as the UTF-8 they are), an
// international host name takes its ASCII (IDNA) form, and every other
// character is kept as given. Throws AutomationError with
// code::kHttpUnrecognizedScheme for any other scheme, and with
// code::kHttpInvalidUrl for an address that is not one: no scheme, no
// "//host", an empty or malformed host or port, control characters.
std::string prepareUrl(std::string_view url);

}  // namespace tevrak::platform
