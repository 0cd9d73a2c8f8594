// MatchSession: the matches of one pattern in one subject, found one after
// another the way a global search finds them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "literal_suffix.h"
#include "pcre2_wrapper.h"
#include "regex/compiled_pattern.h"
#include "regex/subject.h"
#include "search_scratch.h"

namespace tevrak::regex {

// A compiled pattern and what its searches need to know of it, found once
// when it is compiled.
struct PatternCode {
  CodeOwner code;
  std::size_t groupCount = 0;
  // Fewer bytes than this are left after a global search's last match as a
  // rule, and the library would refuse them at once; the session does not
  // call it for them.
  std::size_t minLength = 0;
  bool jitCompiled = false;
  // Lets a session search only up to the suffix's last occurrence in the
  // subject (the limits stay those of the whole subject).
  std::optional<LiteralSuffix> suffix;
};

class MatchSession {
 public:
  // pattern and the subject's text must outlive the session.
  MatchSession(const PatternCode& pattern, Subject subject);

  // Finds the next match, or returns false when there are no more. The
  // search after a match starts where it ended; after an empty match it
  // starts one character further, without first looking for a longer match
  // at the same place (ECMAScript advances lastIndex and searches again).
  // Throws AutomationError code::kOutOfStackSpace when a search exceeds the
  // limits.
  bool advance();

  // The match advance() found, written over match (its groups keep their
  // storage).
  void read(Match& match) const;

  // advance() and read() in one: the next match, or std::nullopt.
  std::optional<Match> next();

 private:
  bool search(std::size_t startOffset);
  int runMatch(std::size_t startOffset);

  const PatternCode& pattern_;
  std::string_view subject_;
  std::size_t position_ = 0;
  bool finished_ = false;
  // The first search validates the subject as UTF-8 (with our own faster
  // check, leaving it to PCRE2 only to report a fault) unless it is known to
  // be valid; the others skip the check, which would otherwise make a global
  // search quadratic.
  bool subjectChecked_;
  SearchScratch::Loan scratch_;
  pcre2_match_data* data_;  // both lent by scratch_
  pcre2_match_context* context_;
  // The offset pairs of data_, which stay in place: asked for once, not at
  // every match.
  std::span<const PCRE2_SIZE> pairs_;
};

}  // namespace tevrak::regex
