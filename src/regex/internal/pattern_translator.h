// Rewrites a pattern in ECMAScript syntax as a PCRE2 pattern with the same
// meaning, because the two dialects read many constructs differently ("$",
// ".", "\s", "\v", "\u0041", "[^]", "\1" in a class, a lone "{" or "]", ...).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "regex/compiled_pattern.h"

namespace tevrak::regex {

struct TranslatedPattern {
  // Where the text written for each source token begins.
  struct Mark {
    std::size_t outputOffset = 0;    // bytes into text
    std::size_t sourcePosition = 0;  // characters into the source pattern
  };

  std::string text;
  std::vector<Mark> marks;  // increasing in both fields

  // The character offset in the source pattern of the token that produced the
  // byte at outputOffset of text, for reporting a PCRE2 compile error.
  std::size_t sourcePosition(std::size_t outputOffset) const noexcept;
};

// The PCRE2 pattern for pattern, to be compiled with PCRE2_UTF and
// PCRE2_MATCH_UNSET_BACKREF, plus PCRE2_CASELESS when options.ignoreCase.
// Line anchors are written out explicitly, so no newline or multiline option
// is needed. Throws AutomationError (code::kRegex*) for a pattern that the
// ECMAScript grammar, with the web-compatibility leniencies, rejects.
TranslatedPattern translatePattern(std::string_view pattern, PatternOptions options);

}  // namespace tevrak::regex
