// Subjects known to be valid UTF-8: which parts of a checked text keep that
// knowledge, and that a search never answers differently for it, whether the
// part is valid, cut inside a character or the text was never valid; and the
// search into a reused vector of matches, which must leave nothing of what
// the vector held.
#include "regex/subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {
namespace {

constexpr PatternOptions kPlain{};
constexpr PatternOptions kIgnoreCase{.ignoreCase = true, .multiLine = true};

// Fourteen bytes: "中" and "文" three each, "é" two, "😀" four.
const std::string kMixed = "中a文é😀b";

TEST(Subject, APartOfACheckedTextIsKnownValidWhenCutWhereCharactersBegin) {
  struct Row {
    std::string text;
    bool checkFirst;  // Subject::checked, else the text as it stands
    std::size_t begin;
    std::size_t end;
    bool knownValid;
  };
  const std::vector<Row> rows = {
      {kMixed, true, 0, kMixed.size(), true},
      {kMixed, true, 0, 3, true},
      {kMixed, true, 3, 4, true},
      {kMixed, true, 4, 9, true},
      {kMixed, true, 9, 13, true},
      {kMixed, true, 13, 14, true},
      {kMixed, true, 14, 14, true},
      {kMixed, true, 2, 2, false},    // empty, but inside "中"
      {kMixed, true, 1, 3, false},    // begins inside "中"
      {kMixed, true, 0, 2, false},    // ends inside "中"
      {kMixed, true, 4, 8, false},    // ends inside "é"
      {kMixed, true, 10, 14, false},  // begins inside "😀"
      {kMixed, false, 0, 3, false},   // never checked
      {"a\xff"
       "b",
       true, 0, 1, false},  // the text is not valid
      {"a\xff"
       "b",
       true, 2, 3, false},
  };
  for (const Row& row : rows) {
    const Subject whole = row.checkFirst ? Subject::checked(row.text) : Subject(row.text);
    const Subject part = whole.part(row.begin, row.end);
    EXPECT_EQ(part.knownValid(), row.knownValid)
        << testing::PrintToString(row.text) << " [" << row.begin << ", " << row.end << ")";
    EXPECT_EQ(part.text(), std::string_view(row.text).substr(row.begin, row.end - row.begin));
  }
  EXPECT_TRUE(Subject::checked(kMixed).knownValid());
  EXPECT_FALSE(Subject::checked("a\xe4\xb8").knownValid());
  EXPECT_FALSE(Subject(kMixed).knownValid());
}

std::string format(const Match& match, std::string_view subject) {
  std::string text = std::string(match.whole.in(subject)) + "@" + std::to_string(match.whole.begin) + "(";
  for (const auto& group : match.groups) text += group ? std::string(group->in(subject)) + "," : "-,";
  return text + ")";
}

// Everything a caller can see of the searches of one subject, or the error
// they end with.
std::vector<std::string> outcome(const CompiledPattern& pattern, Subject subject) {
  const std::string_view text = subject.text();
  std::vector<std::string> seen;
  try {
    seen.push_back(pattern.test(subject) ? "test" : "no test");
    if (auto first = pattern.firstMatch(subject)) seen.push_back("first " + format(*first, text));
    for (const Match& match : pattern.allMatches(subject)) seen.push_back(format(match, text));
    seen.push_back(pattern.replace(subject, "[$1]", ReplaceScope::All));
  } catch (const automation::AutomationError& error) {
    seen.push_back("error " + std::to_string(error.code()));
  }
  return seen;
}

TEST(Subject, ASearchAnswersAlikeWhetherOrNotItsSubjectIsKnownValid) {
  struct Row {
    std::string_view pattern;
    PatternOptions options;
    std::string text;
    std::size_t begin;
    std::size_t end;
  };
  const std::string link = "<a href=\"http://例子.cn/\">例子</a>尾";
  const std::vector<Row> rows = {
      {"(.)", kPlain, kMixed, 0, kMixed.size()},
      {"(.)", kPlain, kMixed, 4, 13},
      {"(.)", kPlain, kMixed, 1, 9},   // begins inside "中": the fault is reported
      {"(.)", kPlain, kMixed, 0, 11},  // ends inside "😀"
      {"", kPlain, kMixed, 3, 9},
      {"(a)|b", kIgnoreCase,
       "a\xff"
       "b",
       0, 3},  // never valid
      {"(a)|b", kIgnoreCase,
       "a\xff"
       "b",
       2, 3},
      // A pattern with a literal suffix, whose search ends at its last
      // occurrence; the rest of a subject not known valid is checked.
      {"<([^>]+)>", kIgnoreCase, link, 0, link.size()},
      {"<([^>]+)>", kIgnoreCase, link, 0, link.size() - 1},
      {"http:\\/\\/([^\\/]+).*", kIgnoreCase, link, 9, 26},
      {"http:\\/\\/([^\\/]+).*", kIgnoreCase, link, 9, 18},  // ends inside "例"
      {"<([^>]+)>", kIgnoreCase, link + "\xe4\xb8", 0, link.size() + 2},
  };
  for (const Row& row : rows) {
    const auto pattern = CompiledPattern::compile(row.pattern, row.options);
    const Subject part = Subject::checked(row.text).part(row.begin, row.end);
    EXPECT_EQ(outcome(pattern, part), outcome(pattern, Subject(part.text())))
        << "/" << row.pattern << "/ on " << testing::PrintToString(std::string(part.text()));
  }
}

TEST(Subject, ASubjectShorterThanAnyMatchIsStillCheckedUnlessKnownValid) {
  struct Row {
    std::string_view pattern;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"abc", "\xff"},
      {"abc", "a\xe4"},
      {"中文", "\xe4\xb8"},
      {"<a>", "\xc3"},
  };
  for (const Row& row : rows) {
    const auto pattern = CompiledPattern::compile(row.pattern, kPlain);
    const std::vector<std::string> seen = outcome(pattern, row.text);
    EXPECT_EQ(seen, std::vector<std::string>{"error " + std::to_string(automation::code::kInvalidArgument)})
        << "/" << row.pattern << "/ on " << testing::PrintToString(row.text);
  }
}

TEST(Subject, MatchesIntoAReusedVectorLeaveNothingOfWhatItHeld) {
  const auto groups = CompiledPattern::compile("(a)(b)?", kPlain);
  const auto none = CompiledPattern::compile("x", kPlain);
  struct Row {
    const CompiledPattern* before;  // fills the vector first
    std::string beforeSubject;
    const CompiledPattern* pattern;
    std::string subject;
  };
  const std::vector<Row> rows = {
      {&groups, "abaab", &groups, "a"},     // fewer matches than held
      {&groups, "a", &groups, "abaaba"},    // more
      {&groups, "abab", &groups, "aa"},     // groups that took part before, not now
      {&none, "xxxx", &groups, "ab"},       // fewer groups before
      {&groups, "abab", &none, "axa"},      // more groups before
      {&groups, "abab", &groups, "zzz"},    // no match at all
      {&groups, "abab", &groups, "a\xff"},  // a failed search
  };
  for (const Row& row : rows) {
    std::vector<Match> reused;
    row.before->allMatches(row.beforeSubject, reused);
    ASSERT_FALSE(reused.empty());
    std::vector<std::string> fresh;
    try {
      for (const Match& match : row.pattern->allMatches(row.subject)) fresh.push_back(format(match, row.subject));
    } catch (const automation::AutomationError&) {
      fresh = {"error"};
    }
    std::vector<std::string> again;
    try {
      row.pattern->allMatches(row.subject, reused);
      for (const Match& match : reused) again.push_back(format(match, row.subject));
    } catch (const automation::AutomationError&) {
      again = {"error"};
      EXPECT_TRUE(reused.empty()) << "after the failure on " << testing::PrintToString(row.subject);
    }
    EXPECT_EQ(again, fresh) << testing::PrintToString(row.beforeSubject) << " then "
                            << testing::PrintToString(row.subject);
  }
}

}  // namespace
}  // namespace tevrak::regex
