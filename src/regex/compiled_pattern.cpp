/*
 * Turns an ECMAScript pattern into PCRE2 code once and runs tests, searches and replacements with
 * it. compile() looks in a cache of shared code first, and translates and compiles only on a miss.
 * Each matching method then asks the shared code for the form that suits the subject's length and
 * steps a MatchSession of its own from match to match.
 */
#include "regex/compiled_pattern.h"

#include "automation/result_budget.h"
#include "compilation_cache.h"
#include "literal_suffix.h"
#include "match_session.h"
#include "pattern_translator.h"
#include "pcre2_wrapper.h"
#include "regex_errors.h"
#include "replacement_template.h"
#include "tiered_code.h"

namespace tevrak::regex {

struct CompiledPattern::Code {
  explicit Code(PatternCode compiled) noexcept : pattern(std::move(compiled)) {}
  TieredCode pattern;
};

CompiledPattern::CompiledPattern(std::shared_ptr<const Code> code, std::size_t groupCount) noexcept
    : code_(std::move(code)), groupCount_(groupCount) {}

CompiledPattern CompiledPattern::compile(std::string_view pattern, PatternOptions options) {
  // Pages pass their own patterns too (wl), hence a bound.
  static CompilationCache<Code> cache(64);
  if (auto cached = cache.find(pattern, options)) {
    cached->pattern.markReused();
    // Read before the call below, since the order in which arguments are evaluated is unspecified
    // and cached may already be moved from.
    const std::size_t groups = cached->pattern.groupCount();
    return CompiledPattern(std::move(cached), groups);
  }
  const TranslatedPattern translated = translatePattern(pattern, options);
  // An unset back-reference must match empty, as /(a)?b\1/ does on "b", and \C is barred because
  // it could split a UTF-8 character. The multiLine option sets no flag here; it reaches only the
  // translator and the suffix analysis.
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  CompileOutcome outcome = compileCode(translated.text, flags);
  if (!outcome.code) {
    throw patternSyntaxError(outcome.errorCode, translated.sourcePosition(outcome.errorOffset));
  }
  // The machine code comes later, if the pattern is used enough to pay for it.
  const std::size_t groups = captureCount(outcome.code.get());
  // Like the group count, this must be read before outcome.code is moved into PatternCode, which
  // leaves it null.
  const std::size_t minLength = minimumLength(outcome.code.get());
  auto code = std::make_shared<const Code>(
      PatternCode{std::move(outcome.code), groups, minLength, false, LiteralSuffix::of(pattern, options)});
  cache.add(pattern, options, code);
  return CompiledPattern(std::move(code), groups);
}

bool CompiledPattern::test(Subject subject) const {
  // The match is found but never read.
  MatchSession session(code_->pattern.forSearch(subject.text().size()), subject);
  return session.advance();
}

std::optional<Match> CompiledPattern::firstMatch(Subject subject) const {
  MatchSession session(code_->pattern.forSearch(subject.text().size()), subject);
  return session.next();
}

std::vector<Match> CompiledPattern::allMatches(Subject subject) const {
  std::vector<Match> matches;
  allMatches(subject, matches);
  return matches;
}

void CompiledPattern::allMatches(Subject subject, std::vector<Match>& matches) const {
  try {
    MatchSession session(code_->pattern.forSearch(subject.text().size()), subject);
    // What the matches hold, against the caller's budget for results.
    const std::size_t budget = automation::resultBudget();
    const std::size_t perMatch = sizeof(Match) + groupCount_ * sizeof(std::optional<MatchSpan>);
    std::size_t count = 0;
    while (session.advance()) {
      // Old elements are overwritten first and new ones added only when they run out. With 5 old
      // elements and 3 matches, the first 3 are reused and resize drops the rest.
      if (count == matches.size()) matches.emplace_back();
      session.read(matches[count++]);
      // With 88 bytes a match and a budget of 1,000, the 12th match (1,056 bytes) is the first to
      // fail. The plain comparison spares a call for each match within the budget.
      if (count * perMatch > budget) automation::checkResultSize(count * perMatch, "the matches of RegExp Execute");
    }
    matches.resize(count);
  } catch (...) {
    matches.clear();
    throw;
  }
}

std::string CompiledPattern::replace(Subject subject, std::string_view replacement, ReplaceScope scope) const {
  const ReplacementTemplate expansion(replacement, groupCount_);
  MatchSession session(code_->pattern.forSearch(subject.text().size()), subject);
  const std::string_view text = subject.text();
  std::string result;
  std::size_t copied = 0;
  Match match;
  // A replacement can make the text many times longer than the subject; it
  // grows only as far as the caller's budget for results.
  const std::size_t budget = automation::resultBudget();
  const auto withinBudget = [&] {
    if (result.size() > budget) automation::checkResultSize(result.size(), "the text of RegExp Replace");
  };
  // Each round appends the text since the last match, then the expansion. For "aXbXc" with X
  // replaced by "_", copied goes from 0 to 2 to 4, and the tail "c" follows the loop. With
  // ReplaceScope::First the tail is "bXc", and with no match it is the whole subject.
  while (session.advance()) {
    session.read(match);
    result += text.substr(copied, match.whole.begin - copied);
    expansion.expand(result, text, match);
    withinBudget();
    copied = match.whole.end;
    if (scope == ReplaceScope::First) break;
  }
  result += text.substr(copied);
  withinBudget();
  return result;
}

}  // namespace tevrak::regex
