// The pattern translator, compile and match: flags, pattern and subject from
// the input ("F" byte, then pattern NUL subject). A pattern either compiles
// or fails with a regular-expression error; a match lies inside the subject
// on character boundaries, test() agrees with firstMatch(), the global
// matches run left to right without overlap, and the first of them is the
// first match.
#include <optional>
#include <string>

#include "automation/automation_error.h"
#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "regex/compiled_pattern.h"

namespace {

using tevrak::automation::AutomationError;
namespace code = tevrak::automation::code;
using tevrak::fuzz::check;
using tevrak::regex::CompiledPattern;
using tevrak::regex::MatchSpan;

bool isRegexError(tevrak::automation::HResult error) {
  return (error >= code::kRegexSyntax && error <= code::kRegexInvalidRange) || error == code::kOutOfStackSpace;
}

bool startsCharacter(std::string_view text, std::size_t offset) {
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void checkSpan(const MatchSpan& span, std::string_view subject, bool validSubject) {
  check(span.begin <= span.end && span.end <= subject.size(), "a match outside the subject");
  if (validSubject) {
    check(startsCharacter(subject, span.begin) && startsCharacter(subject, span.end), "a match inside a character");
  }
}

void matchAll(const CompiledPattern& pattern, std::string_view subject) {
  const bool valid = tevrak::automation::isValidUtf8(subject);
  const bool found = pattern.test(subject);
  const auto first = pattern.firstMatch(subject);
  check(found == first.has_value(), "test() and firstMatch() disagree");
  const auto all = pattern.allMatches(subject);
  check(found == !all.empty(), "test() and allMatches() disagree");
  std::size_t previousEnd = 0;
  for (const auto& match : all) {
    checkSpan(match.whole, subject, valid);
    check(match.whole.begin >= previousEnd, "global matches overlap or go backwards");
    previousEnd = match.whole.end;
    check(match.groups.size() == pattern.groupCount(), "a match with the wrong number of groups");
    for (const auto& group : match.groups) {
      if (group) checkSpan(*group, subject, valid);
    }
  }
  if (first) {
    check(first->whole.begin == all.front().whole.begin && first->whole.end == all.front().whole.end,
          "the first global match is not the first match");
  }
  (void)pattern.replace(subject, "[$&$1$`$']", tevrak::regex::ReplaceScope::All);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const auto parts = tevrak::fuzz::splitAtNul(tevrak::fuzz::asText(data + 1, size - 1), 2);
  // Long subjects only slow the search down; the engine's limits are
  // tested on their own.
  if (parts[0].size() > 512 || parts[1].size() > 4096) return 0;
  const tevrak::regex::PatternOptions options{(flags & 1) != 0, (flags & 2) != 0};
  std::optional<CompiledPattern> pattern;
  try {
    pattern.emplace(CompiledPattern::compile(parts[0], options));
  } catch (const AutomationError& error) {
    check(isRegexError(error.code()), "compile failed with another error", error.description());
    return 0;
  }
  try {
    matchAll(*pattern, parts[1]);
  } catch (const AutomationError& error) {
    // Invalid UTF-8 in the subject, or a search over the engine's limits.
    const bool valid = tevrak::automation::isValidUtf8(parts[1]);
    check(valid ? error.code() == code::kOutOfStackSpace : error.code() == code::kInvalidArgument,
          "a match failed with another error", error.description());
  }
  return 0;
}
