// The literal suffix that lets a search end at its last occurrence: which
// patterns have one, where the search then ends, and that a search up to
// there finds exactly what a search of the whole subject finds. The whole
// search is the same pattern followed by an empty group, which means the
// same but ends in no literal text.
#include "literal_suffix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "regex/compiled_pattern.h"
#include "testing/page_generator.h"

namespace tevrak::regex {
namespace {

constexpr PatternOptions kPlain{};
constexpr PatternOptions kIgnoreCase{.ignoreCase = true, .multiLine = true};
constexpr const char* kLinkPattern = R"(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)";

TEST(LiteralSuffix, IsTheLiteralEndOfAPatternWhoseFormGuaranteesIt) {
  struct Row {
    std::string_view pattern;
    PatternOptions options;
    std::optional<std::string> suffix;
  };
  const std::vector<Row> rows = {
      {kLinkPattern, kIgnoreCase, "</a>"},
      {"<[^>]+>", kIgnoreCase, ">"},
      {"abc", kPlain, "abc"},
      {R"(a\.b\/\-)", kPlain, "a.b/-"},
      {"(a|b)c", kPlain, "c"},
      {"(?:a)bc", kPlain, "bc"},
      {"a{2}b", kPlain, "b"},
      {"[\\]]b", kPlain, "b"},
      {"(a)\\1b", kPlain, "b"},
      {"\\x41b\\u0042c\\cJd", kPlain, "d"},
      {"下载</a>", kPlain, "下载</a>"},
      {"k</a>", kPlain, "k</a>"},
      // Nothing certain at the end.
      {"", kPlain, std::nullopt},
      {"a|b", kPlain, std::nullopt},
      {"ab+", kPlain, std::nullopt},
      {"ab*?", kPlain, std::nullopt},
      {"ab{2}", kPlain, std::nullopt},
      {"ab{1,}", kPlain, std::nullopt},
      {"a.", kPlain, std::nullopt},
      {"a[b]", kPlain, std::nullopt},
      {"(ab)", kPlain, std::nullopt},
      {"a\\d", kPlain, std::nullopt},
      {"(a)\\1", kPlain, std::nullopt},
      {"a\\b", kPlain, std::nullopt},
      // Forms that may look past the match, or that the reading does not follow.
      {"</a>$", kPlain, std::nullopt},
      {"x(?=y)z", kPlain, std::nullopt},
      {"x(?!y)z", kPlain, std::nullopt},
      {"(?<=x)z", kPlain, std::nullopt},
      {"(?<n>x)z", kPlain, std::nullopt},
      {"\\k<n>z", kPlain, std::nullopt},
      {"\\pz", kPlain, std::nullopt},
      // Letters with case partners outside ASCII, and non-ASCII text, only
      // when case is ignored.
      {"k</a>", kIgnoreCase, std::nullopt},
      {"</s>", kIgnoreCase, std::nullopt},
      {"下载</a>", kIgnoreCase, std::nullopt},
      // Patterns that do not compile.
      {"a\\", kPlain, std::nullopt},
      {"((a)b", kPlain, std::nullopt},
      {"a)b", kPlain, std::nullopt},
      {"[ab", kPlain, std::nullopt},
  };
  for (const Row& row : rows) {
    const auto suffix = LiteralSuffix::of(row.pattern, row.options);
    EXPECT_EQ(suffix ? std::optional<std::string>(suffix->text()) : std::nullopt, row.suffix) << row.pattern;
  }
}

TEST(LiteralSuffix, SearchEndsAfterTheLastOccurrence) {
  const auto close = *LiteralSuffix::of("<\\/a>", kIgnoreCase);
  EXPECT_EQ(close.searchEnd(""), 0u);
  EXPECT_EQ(close.searchEnd("</a"), 0u);
  EXPECT_EQ(close.searchEnd("</a>"), 4u);
  EXPECT_EQ(close.searchEnd("x</A>y</a >z"), 5u);
  EXPECT_EQ(close.searchEnd("</a></A>"), 8u);
  EXPECT_EQ(close.searchEnd("</a>>>>"), 4u);
  EXPECT_EQ(close.searchEnd("</a>中文"), 4u);

  const auto plain = *LiteralSuffix::of("ab", kPlain);
  EXPECT_EQ(plain.searchEnd("xABy"), 0u);
  EXPECT_EQ(plain.searchEnd("abxAB"), 2u);
  const auto caseless = *LiteralSuffix::of("ab", kIgnoreCase);
  EXPECT_EQ(caseless.searchEnd("abxABy"), 5u);
  EXPECT_EQ(caseless.searchEnd("b"), 0u);
  const auto chinese = *LiteralSuffix::of("中文", kPlain);
  EXPECT_EQ(chinese.searchEnd("中文字中文"), 15u);
}

// A match as "value@offset(groups)", "-" for a group that took no part.
std::string format(const Match& match, std::string_view subject) {
  std::string text = std::string(match.whole.in(subject)) + "@" + std::to_string(match.whole.begin) + "(";
  for (const auto& group : match.groups) text += group ? std::string(group->in(subject)) + "," : "-,";
  return text + ")";
}

// Everything a caller can see of one search, or the error it ended with.
std::vector<std::string> searchOutcome(std::string_view pattern, PatternOptions options, std::string_view subject) {
  try {
    const auto compiled = CompiledPattern::compile(pattern, options);
    std::vector<std::string> seen{compiled.test(subject) ? "test" : "no test"};
    if (auto first = compiled.firstMatch(subject)) seen.push_back("first " + format(*first, subject));
    for (const Match& match : compiled.allMatches(subject)) seen.push_back(format(match, subject));
    seen.push_back(compiled.replace(subject, "[$1]", ReplaceScope::All));
    seen.push_back(compiled.replace(subject, "[$&]", ReplaceScope::First));
    return seen;
  } catch (const automation::AutomationError& error) {
    return {"error " + std::to_string(error.code()) + " " + error.description()};
  }
}

void expectCutSearchEqual(std::string_view pattern, PatternOptions options, std::string_view subject,
                          std::string_view label) {
  ASSERT_TRUE(LiteralSuffix::of(pattern, options)) << pattern;
  const std::string whole = std::string(pattern) + "(?:)";
  ASSERT_FALSE(LiteralSuffix::of(whole, options));
  EXPECT_EQ(searchOutcome(pattern, options, subject), searchOutcome(whole, options, subject))
      << "/" << pattern << "/ on " << label;
}

// The patterns whose whole search stays linear on a page come first.
const std::vector<std::string_view> kPatterns = {
    kLinkPattern, "<[^>]+>", "<\\/a>", "a[^<]*<\\/a>", "(<b>)?[\\s\\S]*?<\\/b>", "(x)?y"};
constexpr std::size_t kPagePatterns = 4;

TEST(LiteralSuffix, SearchUpToTheLastOccurrenceFindsWhatTheWholeSearchFinds) {
  const std::vector<std::string> subjects = {
      "",
      "</a>",
      "<a href=http://x.com>t</a>",
      "<a href=http://x.com>t</A>",
      "<A HREF='http://x.com/'>t</a>tail<a href=http://y.com>u",
      "<a href=http://x.com>t</a",
      "<a href=http://x.com>t</a>\xe4\xb8\xad\xe6\x96\x87",
      "中文<a href=\"http://x.cn\">链接</a>中文<b>粗</b>",
      "<a href=http://x.com>a</a><a href=http://y.com>b</a>",
      "<a href=http://x.com></a></a>",
      "<a\thref=http://x.com/ >x</a>",
      "</a><a href=http://x.com>",
      "<a href=http://x.com/</a>>t</a>",
      "<a href=http://x</a>",
      "</A></a></A>",
      "<a href=http://x.com>t</ a></a>",
      "<a href=http://x.com>t</a>\n",
      "<area href=http://x.com/><b>t</b></a> <b>y</b>",
      "<b>a</b>y<b>b</b>xy",
      // A fault in the text past the last occurrence is reported as before.
      "<a href=http://x.com>t</a>\xff",
      "<a href=http://x.com>t</a>\xe4\xb8",
      "\xc0\xafy</b></a>",
  };
  for (std::string_view pattern : kPatterns) {
    for (PatternOptions options : {kPlain, kIgnoreCase}) {
      for (const std::string& subject : subjects) expectCutSearchEqual(pattern, options, subject, subject);
    }
  }
}

TEST(LiteralSuffix, GeneratedPagesSearchAlike) {
  const std::vector<std::pair<std::string_view, std::string>> pages = {
      {"portal page of 100 KB", testing::portalPage(100 * 1024, testing::PageCharset::Utf8)},
      {"anchors without href", testing::anchorsWithoutHref(64 * 1024)},
      // Larger, and the whole search gives up with the limit error.
      {"an unclosed anchor", testing::unclosedAnchor(8 * 1024)},
      {"a link at the end", testing::linkAtEnd(256 * 1024)},
  };
  for (const auto& [label, page] : pages) {
    for (std::size_t i = 0; i < kPagePatterns; ++i) expectCutSearchEqual(kPatterns[i], kIgnoreCase, page, label);
  }
}

TEST(LiteralSuffix, AnUnclosedAnchorCostsNoSearchOfTheRestOfThePage) {
  // Every search of the whole page tries each shorter address against the
  // rest of the page and runs out of its limit; past the last closing tag
  // nothing is searched, and the complete anchors before it are found.
  const std::string page = testing::unclosedAnchor(1024 * 1024);
  const auto matches = CompiledPattern::compile(kLinkPattern, kIgnoreCase).allMatches(page);
  ASSERT_EQ(matches.size(), 8u);
  EXPECT_EQ(matches.back().whole.end, page.rfind("</a>") + 4);
}

}  // namespace
}  // namespace tevrak::regex
