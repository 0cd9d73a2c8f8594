// Case-insensitive equivalence as ECMAScript defines it without the unicode
// flag (two characters are equal when their single-unit upper-case forms are,
// and no non-ASCII character becomes equal to an ASCII one), for the few
// characters where PCRE2's caseless matching decides otherwise.
#pragma once

#include <optional>
#include <string>

namespace tevrak::regex {

// The characters, c first, that c matches when case is ignored, if that set
// differs from the one PCRE2's caseless matching uses for c (the Kelvin sign
// matches only itself, "k" matches "k" and "K" but not the Kelvin sign).
// std::nullopt means PCRE2 already agrees. Characters outside the Basic
// Multilingual Plane match only themselves, because case folding works on
// UTF-16 code units.
std::optional<std::u32string> caseEquivalents(char32_t c);

// Every BMP character for which caseEquivalents() returns a set, in order.
std::u32string charactersWithOwnEquivalents();

}  // namespace tevrak::regex
