// CompiledPattern: a regular expression with ECMAScript syntax and matching
// rules (the dialect a page script writes, without the unicode flag), compiled
// once and matched against UTF-8 subjects.
//
// All offsets are byte offsets into the UTF-8 subject; utf16_offsets.h turns
// them into the UTF-16 offsets that callers report. Matching never hangs: a
// match that needs more work than the engine allows for the subject's size
// throws AutomationError with code::kOutOfStackSpace.
//
// A CompiledPattern is immutable. Copies share the compiled code, and any
// number of threads may match with one pattern at the same time.
//
// Known differences from the JavaScript engine, all rare in pages:
// - A quantified group keeps the captures of its earlier iterations, where
//   JavaScript clears them at each one: /(?:(a)|b)+/ on "ab" gives group 1
//   "a" here and undefined there, and /(a\1)+/ on "aaa" matches "aaa" with
//   group 1 "aa" here, "a" there.
// - An iteration of a quantified group that matches the empty string counts
//   here, while JavaScript rejects it: /(a*)+/ on "a" gives group 1 "" here,
//   "a" there; /(a*)*/ on "b" gives "" here, undefined there.
// - A character outside the Basic Multilingual Plane is one character here
//   and two UTF-16 units there, so "." and classes match all of it (never
//   half), empty matches never fall inside it, and under ignoreCase it still
//   folds in a class. Utf16Offsets counts it as two units, as there.
// - Under ignoreCase a back-reference compares with PCRE2's case folding:
//   /(k)\1/i matches "k" followed by the Kelvin sign. Literals and classes
//   follow JavaScript's rule exactly.
// - Lookbehind and named groups, which ECMAScript 3 lacks, pass through to
//   PCRE2: each lookbehind alternative must have a fixed length, group
//   names are ASCII letters, digits and "_", and "$<name>" in a replacement
//   is kept as written. Counts above 65535 in {} and groups nested deeper
//   than 250 are syntax errors.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regex/subject.h"

namespace tevrak::regex {

struct PatternOptions {
  bool ignoreCase = false;
  bool multiLine = false;
};

// A half-open byte range [begin, end) of the subject.
struct MatchSpan {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t length() const noexcept { return end - begin; }
  std::string_view in(std::string_view subject) const noexcept { return subject.substr(begin, end - begin); }
};

struct Match {
  MatchSpan whole;
  // groups[0] is capturing group 1. A group that took no part in the match is
  // std::nullopt, which callers show as the empty string.
  std::vector<std::optional<MatchSpan>> groups;
};

// Whether replace() rewrites the first match or every match.
enum class ReplaceScope { First, All };

class CompiledPattern {
 public:
  // Throws AutomationError when the pattern is not a valid expression: a code
  // of the code::kRegex* family and a description that names the character
  // offset (0-based) where the fault was found, for example
  // "Expected ')' in regular expression at position 4: missing closing parenthesis".
  static CompiledPattern compile(std::string_view pattern, PatternOptions options);

  bool test(Subject subject) const;

  // The leftmost match, or std::nullopt when there is none.
  std::optional<Match> firstMatch(Subject subject) const;

  // Every match from left to right, as a global search sees them: the next
  // search starts where the last match ended, or one character further when
  // that match was empty.
  std::vector<Match> allMatches(Subject subject) const;
  // The same matches in place of those in matches, whose elements keep their
  // storage: a caller that searches many short subjects allocates nothing
  // after the first. When the search fails, matches is left empty.
  void allMatches(Subject subject, std::vector<Match>& matches) const;

  // The subject with the first or every match replaced by the expansion of
  // replacement, in which $1..$99 stand for a group, $& for the match, $` for
  // the text before it, $' for the text after it and $$ for "$". Any other "$"
  // is copied as it stands, as is a group number the pattern does not have.
  std::string replace(Subject subject, std::string_view replacement, ReplaceScope scope) const;

  // The number of capturing groups, which is also Match::groups.size().
  std::size_t groupCount() const noexcept { return groupCount_; }

 private:
  struct Code;

  CompiledPattern(std::shared_ptr<const Code> code, std::size_t groupCount) noexcept;

  std::shared_ptr<const Code> code_;
  std::size_t groupCount_ = 0;
};

}  // namespace tevrak::regex
