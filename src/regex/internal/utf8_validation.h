// A check that a subject is valid UTF-8, made once per search session so
// that PCRE2 can skip its own slower check. It accepts exactly what PCRE2's
// check accepts (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF), so a subject it passes is one PCRE2 would have passed too.
#pragma once

#include <string_view>

namespace tevrak::regex {

bool isValidUtf8(std::string_view text) noexcept;

}  // namespace tevrak::regex
