// A pattern moves from the interpreter to the JIT once it is used enough,
// and both find the same matches: searches of the interpreted code and of
// the machine code are compared on the patterns pages use and on the rules
// that the two engines could treat apart (empty matches, back-references,
// lookaround, caseless classes, text beyond ASCII, invalid UTF-8).
#include "tiered_code.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "automation/automation_error.h"
#include "pattern_translator.h"

namespace tevrak::regex {
namespace {

bool jitAvailable() {
  std::uint32_t available = 0;
  return pcre2_config(PCRE2_CONFIG_JIT, &available) >= 0 && available != 0;
}

TieredCode tiered(std::string_view pattern, PatternOptions options) {
  const TranslatedPattern translated = translatePattern(pattern, options);
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  CompileOutcome outcome = compileCode(translated.text, flags);
  EXPECT_TRUE(outcome.code) << pattern;
  const std::size_t groups = captureCount(outcome.code.get());
  const std::size_t minLength = minimumLength(outcome.code.get());
  return TieredCode(
      PatternCode{std::move(outcome.code), groups, minLength, false, LiteralSuffix::of(pattern, options)});
}

// Every match of a global search as "begin-end" with its groups, or the
// error's code when the search fails.
std::vector<std::string> searchAll(const PatternCode& code, Subject subject) {
  std::vector<std::string> found;
  try {
    MatchSession session(code, subject);
    Match match;
    while (session.advance()) {
      session.read(match);
      std::string text = std::to_string(match.whole.begin) + "-" + std::to_string(match.whole.end);
      for (const auto& group : match.groups) {
        text += group ? " " + std::to_string(group->begin) + "-" + std::to_string(group->end) : " unset";
      }
      found.push_back(std::move(text));
    }
  } catch (const automation::AutomationError& error) {
    found.push_back("error " + std::to_string(error.code()));
  }
  return found;
}

constexpr std::size_t kLarge = TieredCode::kJitWork;

// Where the library has no JIT, every search stays with the interpreter.
TEST(TieredCode, InterpretsUntilTheUseRepaysTheJit) {
  const bool jit = jitAvailable();
  const TieredCode code = tiered("a+b", {});
  EXPECT_FALSE(code.forSearch(10).jitCompiled);
  // Short searches add up to the JIT's cost.
  std::size_t interpreted = 1;
  while (interpreted * TieredCode::kWorkPerSearch <= kLarge && !code.forSearch(10).jitCompiled) ++interpreted;
  EXPECT_EQ(interpreted * TieredCode::kWorkPerSearch < kLarge, jit);
  EXPECT_EQ(code.forSearch(10).jitCompiled, jit);

  const TieredCode large = tiered("a+c", {});
  EXPECT_EQ(large.forSearch(kLarge).jitCompiled, jit);

  const TieredCode reused = tiered("a+d", {});
  EXPECT_FALSE(reused.forSearch(10).jitCompiled);
  reused.markReused();
  EXPECT_EQ(reused.forSearch(10).jitCompiled, jit);
}

TEST(TieredCode, BothTiersFindTheSameMatches) {
  struct Row {
    std::string_view pattern;
    PatternOptions options;
    std::string subject;
  };
  constexpr PatternOptions kIgnoreCase{.ignoreCase = true, .multiLine = true};
  const std::string links =
      R"(<A HREF="http://a.test/">一</a> <a class=x href='http://b.test/p'>二</A> <a href=http://c.test>三</a>)";
  const std::vector<Row> rows = {
      {R"(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)", kIgnoreCase, links},
      {R"(example\.com\/[\s\t ]+\d+K[\s\t ]+(\d{4}\-\d{1,2}\-\d{1,2}))", kIgnoreCase,
       "EXAMPLE.com/ \t 12K  2024-6-1 example.com/ 3k 1999-12-31"},
      {"抱歉，没有找到", {}, "<p>抱歉，没有找到与此相关的网页。</p>"},
      {"(a*)*", {}, "baaab"},
      {"(?:(a)|b)+", {}, "abab"},
      {"(a)\\1|b", {.ignoreCase = true}, "aAb"},
      {"(?=(\\w+))\\w", {}, "ab cd"},
      {"[a-z]+", {.ignoreCase = true}, "\u212aAbc\u017fx"},
      {"^\\s*$", {.multiLine = true}, "a\n \n\u3000\nb"},
      {".", {}, "\xF0\x9F\x98\x80x"},
      {"x", {}, "x\xFFx"},
  };
  for (const Row& row : rows) {
    const TieredCode code = tiered(row.pattern, row.options);
    const PatternCode& interpreted = code.forSearch(row.subject.size());
    ASSERT_FALSE(interpreted.jitCompiled) << row.pattern;
    const PatternCode& machine = code.forSearch(kLarge);
    EXPECT_EQ(machine.jitCompiled, jitAvailable()) << row.pattern;
    for (const Subject subject : {Subject(row.subject), Subject::checked(row.subject)}) {
      const std::vector<std::string> expected = searchAll(interpreted, subject);
      EXPECT_FALSE(expected.empty()) << row.pattern;
      EXPECT_EQ(searchAll(machine, subject), expected) << row.pattern;
    }
  }
}

// Threads that search together while the pattern gets its machine code all
// find the same matches, whichever tier each search ran on.
TEST(TieredCode, SearchesOnManyThreadsCrossIntoTheJitTogether) {
  const TieredCode code = tiered("<a[^>]*>([^<]*)</a>", {.ignoreCase = true});
  const std::string page = "<A href=x>one</a> <a>two</A>";
  const std::vector<std::string> expected = searchAll(code.forSearch(page.size()), page);
  ASSERT_EQ(expected.size(), 2u);
  constexpr std::size_t kSearches = 2 * TieredCode::kJitWork / TieredCode::kWorkPerSearch;
  std::vector<std::size_t> differing(4, 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t& count : differing) {
      threads.emplace_back([&code, &page, &expected, &count] {
        for (std::size_t search = 0; search < kSearches; ++search) {
          if (searchAll(code.forSearch(page.size()), page) != expected) ++count;
        }
      });
    }
  }
  for (std::size_t count : differing) EXPECT_EQ(count, 0u);
  EXPECT_EQ(code.forSearch(page.size()).jitCompiled, jitAvailable());
}

}  // namespace
}  // namespace tevrak::regex
