// Checking an address before a request is opened.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::platform {

// Returns the address to request: http and https only. The host is read as
// the URL standard reads it and written in its one form (see
// internal/url_host.h: "0x7F.1" is "127.0.0.1", "[0:0::1]" is "[::1]",
// "Example.COM" is "example.com", "例子.测试" is "xn--fsqu00a.xn--0zwm56d");
// spaces and non-ASCII bytes after the host are percent-encoded (as the
// UTF-8 they are), and every other character is kept as given. Throws
// AutomationError with code::kHttpUnrecognizedScheme for any other scheme,
// and with code::kHttpInvalidUrl for an address that is not one, or that is
// refused here though the standard reads it: no scheme, no "//host", control
// characters, non-ASCII user information, an empty host or one the standard
// refuses (a character no host may hold, invalid punycode, a number that is
// no IPv4 address, "[::%31]"), a malformed port.
std::string prepareUrl(std::string_view url);

}  // namespace tevrak::platform
