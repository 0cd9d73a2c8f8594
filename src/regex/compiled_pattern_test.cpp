// The matching rules that pages depend on, checked without node (the
// differential test in regexp_oracle_test.cpp covers far more, where node is
// installed). Expected values were taken from the JavaScript engine.
#include "regex/compiled_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "automation/automation_error.h"

namespace tevrak::regex {
namespace {

namespace code = automation::code;
using automation::AutomationError;

constexpr PatternOptions kPlain{};
constexpr PatternOptions kIgnoreCase{.ignoreCase = true};
constexpr PatternOptions kMultiLine{.multiLine = true};

// A match as "value@byteOffset", with its groups in parentheses ("-" for a
// group that took no part): "b(-)@0".
std::string format(const Match& match, std::string_view subject) {
  std::string text(match.whole.in(subject));
  if (!match.groups.empty()) {
    text += "(";
    for (std::size_t i = 0; i < match.groups.size(); ++i) {
      if (i > 0) text += ",";
      text += match.groups[i] ? std::string(match.groups[i]->in(subject)) : "-";
    }
    text += ")";
  }
  return text + "@" + std::to_string(match.whole.begin);
}

std::vector<std::string> allMatches(std::string_view pattern, PatternOptions options, std::string_view subject) {
  std::vector<std::string> formatted;
  for (const Match& match : CompiledPattern::compile(pattern, options).allMatches(subject)) {
    formatted.push_back(format(match, subject));
  }
  return formatted;
}

TEST(CompiledPattern, GlobalMatchesFollowJavaScriptRules) {
  auto check = [](std::string_view pattern, PatternOptions options, std::string_view subject,
                  std::vector<std::string> expected) {
    EXPECT_EQ(allMatches(pattern, options, subject), expected) << "/" << pattern << "/ on \"" << subject << "\"";
  };
  // "." stops at \n, \r, U+2028 and U+2029 only.
  check(".+", kPlain, "a\nb\rc\u2028d\u2029e\vf\u0085g", {"a@0", "b@2", "c@4", "d@8", "e\vf\u0085g@12"});
  check("[\\s\\S]+", kPlain, "a\nb", {"a\nb@0"});
  // "\s" is JavaScript's white space: U+00A0, U+FEFF, U+3000 are in, NEL and U+180E are not.
  check("\\s+", kPlain, "\u00a0\ufeff\u3000x\u0085\u180e", {"\u00a0\ufeff\u3000@0"});
  check("\\S+", kPlain, "x\u0085\u180e \u2028", {"x\u0085\u180e@0"});
  check("[^\\S]+", kPlain, "a\u00a0\tb", {"\u00a0\t@1"});
  // "$" is the very end without multiline, and each terminator alone with it.
  check("a$", kPlain, "a\n", {});
  check("a$", kMultiLine, "a\n", {"a@0"});
  check("^", kMultiLine, "a\r\nb", {"@0", "@2", "@3"});
  check("$", kMultiLine, "a\r\nb\u2028c", {"@1", "@2", "@4", "@8"});
  check("^b", kPlain, "ab", {});
  // Back-references: an unset or forward one matches empty; "\1" in a class is U+0001.
  check("(a)?b\\1", kPlain, "b", {"b(-)@0"});
  check("\\1(a)", kPlain, "a", {"a(a)@0"});
  check("[^\\1\\t> ]+", kPlain,
        "a\x01"
        "b\tc>d e",
        {"a@0", "b@2", "c@4", "d@6", "e@8"});
  check("\\18", kPlain,
        "\x01"
        "8",
        {"\x01"
         "8@0"});
  check("(a)\\18", kPlain,
        "aa8 a\x01"
        "8",
        {"a\x01"
         "8(a)@4"});
  check("\\8", kPlain, "8", {"8@0"});
  // A global search after an empty match moves one whole character on, and
  // does not first try a longer match at the same place.
  check("", kPlain, "\u4e2da", {"@0", "@3", "@4"});
  check("a*?", kPlain, "aa", {"@0", "@1", "@2"});
  check("a*", kPlain, "baa", {"@0", "aa@1", "@3"});
  // The last match ends the subject or leaves just enough of it (no match is
  // shorter than the pattern's minimum, which counts characters).
  check("ab", kPlain, "abab", {"ab@0", "ab@2"});
  check("ab", kPlain, "ababa", {"ab@0", "ab@2"});
  check("中.", kPlain, "中a中文", {"中a@0", "中文@4"});
  check("(a)?\\1b", kPlain, "xb", {"b(-)@1"});
  // Lazy quantifiers, counted repetition, literal braces and brackets.
  check("<.+?>", kPlain, "<a><b>", {"<a>@0", "<b>@3"});
  check("\\d{4}-\\d{1,2}", kPlain, "2009-1-15 12345-678", {"2009-1@0", "2345-67@11"});
  check("x{1|]|{|}", kPlain, "x{1]{}", {"x{1@0", "]@3", "{@4", "}@5"});
  check("[^]", kPlain, "\n", {"\n@0"});
  check("[]", kPlain, "a", {});
  // Case folding for every cased letter, with uncased text taken literally,
  // and the Kelvin sign kept apart from "k" as JavaScript keeps it.
  check("abc中文", kIgnoreCase, "ABC中文 abc中文", {"ABC中文@0", "abc中文@10"});
  check("\u00e9", kIgnoreCase, "\u00c9", {"\u00c9@0"});
  check("k", kIgnoreCase, "\u212aK", {"K@3"});
  check("[a-z]+", kIgnoreCase, "\u212aAbc\u017f", {"Abc@3"});
  // The same class in other patterns, whose correction is remembered.
  check("<[a-z]+", kIgnoreCase, "<\u212a <k", {"<k@5"});
  check("[a-z]+>", kIgnoreCase, "\u212a> k>", {"k>@5"});
  check("[^a-z]", kIgnoreCase, "k\u212a", {"\u212a@1"});
  check("(约|有) <b>([\\s\\S]+?)<\\/b> (个|条)", kPlain, "约 <b>1,234</b> 个", {"约 <b>1,234</b> 个(约,1,234,个)@0"});
}

TEST(CompiledPattern, TestAndFirstMatchAgreeWithTheGlobalSearch) {
  const auto pattern = CompiledPattern::compile("charset=([^><\"']+)", kMultiLine);
  const std::string page = "<meta content=\"text/html; charset=gb2312\">";
  EXPECT_TRUE(pattern.test(page));
  const auto match = pattern.firstMatch(page);
  ASSERT_TRUE(match);
  ASSERT_EQ(match->groups.size(), 1u);
  EXPECT_EQ(match->groups[0]->in(page), "gb2312");
  EXPECT_FALSE(pattern.test("no declaration"));
  EXPECT_FALSE(pattern.firstMatch(""));
  EXPECT_TRUE(CompiledPattern::compile("", kPlain).test("")) << "an empty pattern matches anything";
}

TEST(CompiledPattern, ReplaceExpandsJavaScriptReplacementSyntax) {
  auto check = [](std::string_view pattern, std::string_view subject, std::string_view replacement, ReplaceScope scope,
                  std::string_view expected) {
    EXPECT_EQ(CompiledPattern::compile(pattern, kPlain).replace(subject, replacement, scope), expected)
        << "/" << pattern << "/ on \"" << subject << "\" with \"" << replacement << "\"";
  };
  check("(b)", "abc", "$11|$01|$0|$00|$2|$<x>|$$|$&|$`|$'|$", ReplaceScope::First, "ab1|b|$0|$00|$2|$<x>|$|b|a|c|$c");
  check("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", "$11-$10-$1$$1-$011", ReplaceScope::First, "k-j-a$1-a1");
  check("a(b)?", "ac", "[$1]", ReplaceScope::First, "[]c");
  check("X", "aXbXc", "_", ReplaceScope::First, "a_bXc");
  check("X", "aXbXc", "_", ReplaceScope::All, "a_b_c");
  check("", "中a文", "|", ReplaceScope::All, "|中|a|文|");
  check("<[^>]+>", "<b>bold</b> text", "", ReplaceScope::All, "bold text");
  check("x", "abc", "$&$&", ReplaceScope::All, "abc");
}

TEST(CompiledPattern, GroupCountCountsEveryCapturingGroup) {
  const auto pattern = CompiledPattern::compile("(a)(?:b)(?<n>c)(?=(d))(?!e)", kPlain);
  EXPECT_EQ(pattern.groupCount(), 3u);
  const auto match = pattern.firstMatch("abcd");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->groups.size(), 3u);
  EXPECT_EQ(CompiledPattern::compile("[(]\\(", kPlain).groupCount(), 0u);
}

TEST(CompiledPattern, CopiesShareTheCompiledCodeAcrossThreads) {
  const auto pattern = CompiledPattern::compile("<a[^>]*>([^<]*)</a>", kIgnoreCase);
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<A href=x>link " + std::to_string(i) + "</a> ";
  std::vector<std::size_t> counts(4);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < counts.size(); ++t) {
      threads.emplace_back([copy = pattern, &page, &count = counts[t]] { count = copy.allMatches(page).size(); });
    }
  }
  for (std::size_t count : counts) EXPECT_EQ(count, 2000u);
}

TEST(CompiledPatternErrors, InvalidPatternsReportCodeAndPosition) {
  struct Row {
    std::string_view pattern;
    automation::HResult code;
    std::size_t position;  // in characters of the pattern
  };
  const Row rows[] = {
      {"(abc", code::kRegexExpectedParen, 4},
      {"a)", code::kRegexSyntax, 1},
      {"[", code::kRegexExpectedBracket, 1},
      {"[a\\]", code::kRegexExpectedBracket, 4},
      {"*a", code::kRegexUnexpectedQuantifier, 0},
      {"a**", code::kRegexUnexpectedQuantifier, 2},
      {"^*", code::kRegexUnexpectedQuantifier, 1},
      {"a{2,1}", code::kRegexSyntax, 1},
      {"{1}", code::kRegexUnexpectedQuantifier, 0},
      {"[b-a]", code::kRegexInvalidRange, 1},
      {"(?x)", code::kRegexSyntax, 2},
      {"a\\", code::kRegexSyntax, 1},
      // Positions count characters, not bytes.
      {"中文(", code::kRegexExpectedParen, 3},
      // Found by PCRE2 in the translated pattern, which is longer here.
      {"\\s\\s(?<=a+)b", code::kRegexSyntax, 4},
  };
  for (const Row& row : rows) {
    try {
      CompiledPattern::compile(row.pattern, kPlain);
      ADD_FAILURE() << row.pattern << " compiled";
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), row.code) << row.pattern << ": " << error.description();
      EXPECT_NE(error.description().find(" at position " + std::to_string(row.position) + ":"), std::string::npos)
          << row.pattern << ": " << error.description();
    }
  }
}

TEST(CompiledPatternErrors, DescriptionNamesTheFaultInTheLibrarysWords) {
  try {
    CompiledPattern::compile("(abc", kPlain);
    FAIL() << "compiled";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.description(), "Expected ')' in regular expression at position 4: missing closing parenthesis");
  }
}

TEST(CompiledPatternErrors, SubjectThatIsNotUtf8IsRejected) {
  const auto pattern = CompiledPattern::compile("a", kPlain);
  try {
    pattern.test("a\xff");
    FAIL() << "matched";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kInvalidArgument) << error.description();
  }
}

}  // namespace
}  // namespace tevrak::regex
