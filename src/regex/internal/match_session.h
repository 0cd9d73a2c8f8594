// MatchSession: the matches of one pattern in one subject, found one after
// another the way a global search finds them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "literal_suffix.h"
#include "pcre2_wrapper.h"
#include "regex/compiled_pattern.h"
#include "search_scratch.h"

namespace tevrak::regex {

// A compiled pattern and what its searches need to know of it, found once
// when it is compiled.
struct PatternCode {
  CodeOwner code;
  std::size_t groupCount = 0;
  bool jitCompiled = false;
  // Lets a session search only up to the suffix's last occurrence in the
  // subject (the limits stay those of the whole subject).
  std::optional<LiteralSuffix> suffix;
};

class MatchSession {
 public:
  // pattern and subject must outlive the session.
  MatchSession(const PatternCode& pattern, std::string_view subject);

  // The next match, or std::nullopt when there are no more. The search after
  // a match starts where it ended; after an empty match it starts one
  // character further, without first looking for a longer match at the same
  // place (ECMAScript advances lastIndex and searches again). Throws
  // AutomationError code::kOutOfStackSpace when a search exceeds the limits.
  std::optional<Match> next();

 private:
  std::optional<Match> search(std::size_t startOffset);
  int runMatch(std::size_t startOffset);
  Match readMatch() const;

  const PatternCode& pattern_;
  std::string_view subject_;
  std::size_t position_ = 0;
  bool finished_ = false;
  // The first search validates the subject as UTF-8 (with our own faster
  // check, leaving it to PCRE2 only to report a fault); the others skip the
  // check, which would otherwise make a global search quadratic.
  bool subjectChecked_ = false;
  SearchScratch::Loan scratch_;
  pcre2_match_data* data_;  // both lent by scratch_
  pcre2_match_context* context_;
};

}  // namespace tevrak::regex
