// How this engine spells characters and ECMAScript's character sets in PCRE2
// pattern syntax.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::regex {

// ECMAScript's white space and line terminators, the members of "\s", as
// class members (without the brackets).
inline constexpr std::string_view kWhiteSpaceMembers =
    "\\x{9}-\\x{d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
    "\\x{205f}\\x{3000}\\x{feff}";
// Their complement as ranges, since "\S" inside a class cannot be written as
// a negated class there.
inline constexpr std::string_view kNotWhiteSpaceMembers =
    "\\x{0}-\\x{8}\\x{e}-\\x{1f}\\x{21}-\\x{9f}\\x{a1}-\\x{167f}\\x{1681}-\\x{1fff}"
    "\\x{200b}-\\x{2027}\\x{202a}-\\x{202e}\\x{2030}-\\x{205e}\\x{2060}-\\x{2fff}"
    "\\x{3001}-\\x{d7ff}\\x{e000}-\\x{fefe}\\x{ff00}-\\x{10ffff}";
// Every character, and none: written with class escapes, because under
// PCRE2_CASELESS the compiler folds a range character by character, which
// for the whole of Unicode takes milliseconds, while it leaves "\s" and "\S"
// alone (in UTF mode without UCP "\S" holds every non-ASCII character).
inline constexpr std::string_view kAnyCharacter = "[\\s\\S]";
// What "[]" and a lone surrogate (which UTF-8 text cannot hold) match.
inline constexpr std::string_view kNoCharacter = "[^\\s\\S]";

inline constexpr bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Writes c so that PCRE2 reads it as that one character, in a class or out
// of one: ASCII letters and digits and non-ASCII characters as they are,
// other ASCII characters as \x{..}.
void appendCodePoint(std::string& out, char32_t c);

}  // namespace tevrak::regex
