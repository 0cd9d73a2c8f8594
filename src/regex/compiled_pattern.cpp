#include "regex/compiled_pattern.h"

#include "compilation_cache.h"
#include "literal_suffix.h"
#include "match_session.h"
#include "pattern_translator.h"
#include "pcre2_wrapper.h"
#include "regex_errors.h"
#include "replacement_template.h"

namespace tevrak::regex {

struct CompiledPattern::Code {
  PatternCode pattern;
};

CompiledPattern::CompiledPattern(std::shared_ptr<const Code> code, std::size_t groupCount) noexcept
    : code_(std::move(code)), groupCount_(groupCount) {}

CompiledPattern CompiledPattern::compile(std::string_view pattern, PatternOptions options) {
  // Pages pass their own patterns too (wl), hence a bound.
  static CompilationCache<Code> cache(64);
  if (auto cached = cache.find(pattern, options)) {
    const std::size_t groups = cached->pattern.groupCount;
    return CompiledPattern(std::move(cached), groups);
  }
  const TranslatedPattern translated = translatePattern(pattern, options);
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  CompileOutcome outcome = compileCode(translated.text, flags);
  if (!outcome.code) {
    throw patternSyntaxError(outcome.errorCode, translated.sourcePosition(outcome.errorOffset));
  }
  // Without the JIT the interpreter matches the same way, only slower.
  const bool jitCompiled = jitCompile(outcome.code.get());
  const std::size_t groups = captureCount(outcome.code.get());
  auto code = std::make_shared<const Code>(
      Code{PatternCode{std::move(outcome.code), groups, jitCompiled, LiteralSuffix::of(pattern, options)}});
  cache.add(pattern, options, code);
  return CompiledPattern(std::move(code), groups);
}

bool CompiledPattern::test(std::string_view subject) const {
  return firstMatch(subject).has_value();
}

std::optional<Match> CompiledPattern::firstMatch(std::string_view subject) const {
  MatchSession session(code_->pattern, subject);
  return session.next();
}

std::vector<Match> CompiledPattern::allMatches(std::string_view subject) const {
  MatchSession session(code_->pattern, subject);
  std::vector<Match> matches;
  while (auto match = session.next()) matches.push_back(std::move(*match));
  return matches;
}

std::string CompiledPattern::replace(std::string_view subject, std::string_view replacement,
                                     ReplaceScope scope) const {
  const ReplacementTemplate expansion(replacement, groupCount_);
  MatchSession session(code_->pattern, subject);
  std::string result;
  std::size_t copied = 0;
  while (auto match = session.next()) {
    result += subject.substr(copied, match->whole.begin - copied);
    expansion.expand(result, subject, *match);
    copied = match->whole.end;
    if (scope == ReplaceScope::First) break;
  }
  result += subject.substr(copied);
  return result;
}

}  // namespace tevrak::regex
