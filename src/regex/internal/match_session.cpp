#include "match_session.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "automation/utf8_validation.h"
#include "regex_errors.h"
#include "utf8.h"

namespace tevrak::regex {

namespace {

// PCRE2 counts the work of a search afresh at each start position. A lazy
// scan over a page costs about one unit per byte, so the limit grows with the
// subject: a scan over a page of 64 MiB from its first tag to its last has
// room to spare, while a pattern that backtracks exponentially on a short
// subject gives up within a fraction of a second.
constexpr std::uint64_t kMatchLimitBase = 10'000'000;
constexpr std::uint64_t kMatchLimitPerByte = 16;
// The interpreter's limits (the JIT ignores them): nesting of backtracking
// points and the memory that holds them.
constexpr std::uint32_t kDepthLimit = 10'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
// The JIT stack that replaces the default 32 KiB one when that runs out. Its
// maximum is only reserved; pages are used as it grows.
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 256 * 1024 * 1024;

MatchLimits limitsFor(std::size_t subjectSize) {
  const std::uint64_t match = kMatchLimitBase + kMatchLimitPerByte * subjectSize;
  const std::uint64_t ceiling = std::numeric_limits<std::uint32_t>::max();
  return MatchLimits{static_cast<std::uint32_t>(std::min(match, ceiling)), kDepthLimit, kHeapLimitKiB};
}

// The part of subject that a search needs to see. Past the suffix's last
// occurrence no match can end; but when the text there is not valid UTF-8
// the whole subject is searched, so that PCRE2 reports the fault just as for
// any other subject.
std::string_view searchedPart(Subject subject, const std::optional<LiteralSuffix>& suffix) {
  const std::string_view text = subject.text();
  if (!suffix) return text;
  const std::size_t end = suffix->searchEnd(text);
  if (end < text.size() && !subject.knownValid() && !automation::isValidUtf8(text.substr(end))) return text;
  return text.substr(0, end);
}

}  // namespace

MatchSession::MatchSession(const PatternCode& pattern, Subject subject)
    : pattern_(pattern),
      subject_(searchedPart(subject, pattern.suffix)),
      subjectChecked_(subject.knownValid()),
      data_(scratch_->matchData(static_cast<std::uint32_t>(pattern.groupCount + 1))),
      context_(scratch_->context(limitsFor(subject.text().size()))),
      pairs_(ovector(data_).first(2 * (pattern.groupCount + 1))) {}

bool MatchSession::advance() {
  if (finished_) return false;
  // Only a subject already checked: the first search of any other reports
  // a fault in it, however short it is.
  const bool tooShort = subjectChecked_ && subject_.size() - position_ < pattern_.minLength;
  if (tooShort || !search(position_)) {
    finished_ = true;
    return false;
  }
  const std::size_t begin = pairs_[0];
  const std::size_t end = pairs_[1];
  if (end > begin) {
    position_ = end;
  } else if (end < subject_.size()) {
    position_ = end + utf8SequenceLength(static_cast<unsigned char>(subject_[end]));
  } else {
    finished_ = true;
  }
  return true;
}

std::optional<Match> MatchSession::next() {
  if (!advance()) return std::nullopt;
  Match match;
  read(match);
  return match;
}

bool MatchSession::search(std::size_t startOffset) {
  int result = runMatch(startOffset);
  if (result == PCRE2_ERROR_JIT_STACKLIMIT && scratch_->addJitStack(kJitStackStart, kJitStackMax)) {
    result = runMatch(startOffset);
  }
  if (result == PCRE2_ERROR_NOMATCH) return false;
  if (result < 0) throw matchError(result);
  return true;
}

int MatchSession::runMatch(std::size_t startOffset) {
  if (!subjectChecked_ && automation::isValidUtf8(subject_)) subjectChecked_ = true;
  // The JIT's own entry skips the checks that pcre2_match repeats for each of
  // the many small searches; it never checks UTF-8, which we did.
  if (subjectChecked_ && pattern_.jitCompiled) {
    return jitMatchCode(pattern_.code.get(), subject_, startOffset, data_, context_);
  }
  const std::uint32_t options = subjectChecked_ ? PCRE2_NO_UTF_CHECK : 0;
  const int result = matchCode(pattern_.code.get(), subject_, startOffset, options, data_, context_);
  // When our check found a fault, PCRE2's own check in this first search
  // reports it in the library's words, and the error ends the session.
  subjectChecked_ = true;
  return result;
}

void MatchSession::read(Match& match) const {
  // The scratch data may hold more pairs than the pattern has groups; pairs_
  // has only the pattern's.
  match.whole = MatchSpan{pairs_[0], pairs_[1]};
  match.groups.resize(pattern_.groupCount);
  for (std::size_t group = 0; group < pattern_.groupCount; ++group) {
    const std::size_t begin = pairs_[2 * group + 2];
    if (begin == PCRE2_UNSET) {
      match.groups[group] = std::nullopt;
    } else {
      match.groups[group] = MatchSpan{begin, pairs_[2 * group + 3]};
    }
  }
}

}  // namespace tevrak::regex
