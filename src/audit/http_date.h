// The date of an HTTP header such as Retry-After, in any of the three forms
// that HTTP/1.1 recipients accept (RFC 9110, section 5.6.7):
//   IMF-fixdate   "Sun, 06 Nov 1994 08:49:37 GMT"
//   RFC 850       "Sunday, 06-Nov-94 08:49:37 GMT"  (years 70-99 are 19xx, 00-69 20xx)
//   asctime       "Sun Nov  6 08:49:37 1994"
// Names of days and months are compared exactly, as the grammar has them;
// the day name is not checked against the date.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tevrak::audit {

// nullopt for any other text, and for a date that does not exist.
std::optional<std::chrono::sys_seconds> parseHttpDate(std::string_view text);

}  // namespace tevrak::audit
