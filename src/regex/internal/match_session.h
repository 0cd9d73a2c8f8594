// MatchSession: the matches of one pattern in one subject, found one after
// another the way a global search finds them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "literal_suffix.h"
#include "pcre2_wrapper.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {

class MatchSession {
 public:
  // code, subject and suffix must outlive the session. suffix, when the
  // pattern has one, lets the session search only up to its last occurrence
  // in subject; the limits stay those of the whole subject.
  MatchSession(const pcre2_code* code, std::string_view subject, const LiteralSuffix* suffix = nullptr);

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

  const pcre2_code* code_;
  std::string_view subject_;
  std::size_t position_ = 0;
  bool finished_ = false;
  // The first search validates the subject as UTF-8 (with our own faster
  // check, leaving it to PCRE2 only to report a fault); the others skip the
  // check, which would otherwise make a global search quadratic.
  bool subjectChecked_ = false;
  MatchDataOwner data_;
  MatchContextOwner context_;
  JitStackOwner jitStack_;  // made when the machine stack proves too small
};

}  // namespace tevrak::regex
