// Differential test: every pattern of the table, under each combination of
// ignoreCase and multiLine that can change its meaning, against every subject, here and in the
// JavaScript engine of node (testdata/regexp_oracle.js), which is the
// reference. Compared: whether the pattern compiles, test(), the matches of a
// global search (value, UTF-16 index, groups) and replace().
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "regex/compiled_pattern.h"
#include "regex/utf16_offsets.h"

namespace tevrak::regex {
namespace {

using nlohmann::json;

// The patterns a page uses, then constructs where the two dialects part ways.
const std::vector<std::string> kPatterns = {
    // Pages.
    R"(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)",
    R"(<[^>]+>)",
    R"(http:\/\/([^\/]+).*)",
    R"(charset=(.+))",
    R"(charset=([^><"']+))",
    R"(找到相关网页(约)?([\s\S]+?)篇)",
    R"((约|有) <b>([\s\S]+?)<\/b> (个|条))",
    R"(example\.com\/[\s\t ]+\d+K[\s\t ]+(\d{4}\-\d{1,2}\-\d{1,2}))",
    R"(抱歉，没有找到与)",
    // Back-references: unset, forward, inside their own group, and numbers
    // beyond the group count, which are octal escapes or literal digits.
    R"((a)?b\1)",
    R"((a)|b\1)",
    R"(\1(a))",
    R"((a\1))",
    R"((?:(a)|b)\1c)",
    R"((a)\2)",
    R"(\18)",
    R"((a)\18)",
    R"((a)\10)",
    R"(\0)",
    R"(\012)",
    R"(\08)",
    R"(\8)",
    R"(\9a)",
    R"((a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\10)",
    // Classes.
    R"([^\1\t> ]+)",
    R"([\1])",
    R"([\18])",
    R"([\8])",
    R"([\b])",
    R"([\-a])",
    R"([a-])",
    R"([-a])",
    R"([\d-z]+)",
    R"([z-\d]+)",
    R"([\s\S])",
    R"([^\s\S])",
    R"([\S]+)",
    R"([^\S]+)",
    R"([\w\W]+?c)",
    R"([^])",
    R"([^]+)",
    R"([])",
    R"([]a])",
    R"([^]a])",
    R"([[])",
    R"([a[]+)",
    R"([\]]+)",
    R"([.$^|*+?(){}]+)",
    R"([\x41-\x43]+)",
    R"([\u4e00-\u9fa5]+)",
    R"([^a-z]+)",
    R"([[:alpha:]]+)",
    R"([\cJ\c_\c1])",
    R"([\c])",
    R"([\s]+)",
    R"([^\s]+)",
    R"([\uD800-\uDFFF]+)",
    R"([A-Za-z0-9_]+)",
    // "." and line terminators, end anchors, multiline anchors.
    R"(.)",
    R"(.+)",
    R"(a.b)",
    R"(^.*$)",
    R"([^\n]+)",
    R"($)",
    R"(^)",
    R"(a$)",
    R"(^a)",
    R"(\n$)",
    R"(b$)",
    R"(^$)",
    R"(x*$)",
    R"(^\s*)",
    R"(\d$)",
    R"(^\w+)",
    R"(e$|^q)",
    // Lazy and greedy quantifiers, counted ones, alternation, optional groups.
    R"(a+?)",
    R"(a*?)",
    R"(<.+?>)",
    R"(a{2,3}?)",
    R"(a??b)",
    R"(a{4})",
    R"(\d{1,2})",
    R"(a{2,})",
    R"(a{0})",
    R"((?:ab){2})",
    R"(a|b|)",
    R"(|a)",
    R"(ab|a)",
    R"((a|ab)(c|bcd)(d*))",
    R"((a)?(b)?c)",
    R"((a)?(b)?)",
    R"((\w+)\s(\w+))",
    // Braces and brackets that are literals.
    R"(x{)",
    R"(x{1)",
    R"(x{,5})",
    R"(x{a})",
    R"({)",
    R"(})",
    R"(])",
    R"({}?)",
    R"(a{1,2)",
    // Chinese literals and case folding around them.
    R"(Abc中文)",
    R"(中文abc)",
    R"([中A]+)",
    R"(中+)",
    R"(约)",
    R"(文A|文a)",
    R"(中.b)",
    // Patterns that may match the empty string.
    R"()",
    R"((?:))",
    R"(())",
    R"(a*)",
    R"(\b)",
    R"(\B)",
    R"((?=a))",
    R"(a?)",
    R"(\s*)",
    // Lookahead.
    R"(a(?=b))",
    R"(a(?!b))",
    R"((?=(a+))a*b\1)",
    R"((?!(a))\1b)",
    R"((?=a)*b)",
    R"((?!a)+b)",
    R"((?=(\w))\w+)",
    // Escapes.
    R"(\t)",
    R"(\v)",
    R"(\f)",
    R"(\x41)",
    R"(\x4)",
    R"(\xg)",
    R"(\u0041)",
    R"(\u004)",
    R"(\u{41})",
    R"(\u{2})",
    R"(\cJ)",
    R"(\c1)",
    R"(\c)",
    R"(\c_)",
    R"(\/)",
    R"(\.)",
    R"(\-)",
    R"(\a\e\z)",
    R"(\A)",
    R"(\Z)",
    R"(\Qa\E)",
    R"(\h\R\N\X)",
    R"(\K)",
    R"(\G)",
    R"(\p{L})",
    R"(\k)",
    R"(\s+)",
    R"(\S+)",
    R"(\w+)",
    R"(\W+)",
    R"(\d+)",
    R"(\D+)",
    R"(\bfoo\b)",
    R"(\Bfoo)",
    R"(\u00e9)",
    R"(\u2028)",
    R"([\u2028\u2029]+)",
    R"(\u00c9)",
    R"(é)",
    // Ignore-case special letters.
    R"(k)",
    R"(K)",
    R"(s)",
    R"(\u212a)",
    R"(\u017f)",
    R"(ß)",
    R"(σ)",
    R"(å)",
    R"(θ)",
    R"(ᾀ)",
    R"(ƛ)",
    R"([a-z]+)",
    R"([^a-z]+)",
    R"([\W]+)",
    R"([^\W]+)",
    R"([k])",
    R"([^k]+)",
    R"([\u212a])",
    R"([ω]+)",
    R"([ᾀ])",
    R"([ƛ])",
    R"((k)\1)",
    // Syntax that PCRE2 reads differently or that ECMAScript rejects.
    R"(a++)",
    R"(a*+)",
    R"((?i)a)",
    R"((?#x))",
    R"((*FAIL))",
    R"((?>a))",
    R"((?|a))",
    R"(#)",
    R"((?P<n>a))",
    R"((?<n>a)\k<n>)",
    R"((?<n>a)\k)",
    R"((?<=a)b)",
    R"((?<!a)b)",
    R"((?<=a)*b)",
    R"((?<n>a)(?<n>b))",
    R"(\)",
    R"(a\)",
    R"((a)",
    R"(a))",
    R"([)",
    R"([a)",
    R"(a**)",
    R"(a{2,1})",
    R"(*a)",
    R"(+)",
    R"(?)",
    R"(a|*)",
    R"((*))",
    R"([b-a])",
    R"(^*)",
    R"($+)",
    R"(\b*)",
    R"(\B{2})",
    R"(a{1}{2})",
    R"({1})",
    R"(x{2}?)",
    R"(x??)",
    R"(x?*)",
    R"([\d-\w])",
    R"((?:a|b)*?c)",
};

const std::vector<std::string> kSubjects = {
    "",
    "a",
    "aaa",
    "ab",
    "aab abab",
    "ba",
    "b",
    "foo bar\nbaz\r\nqux\rquux\u2028end\u2029",
    "line1\nline2\n",
    "\n",
    "\r\n",
    "a\n",
    "a\rb",
    "\u2028a\u2029",
    "\t\x0b\x0c \u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeff\u0085\u180ex",
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
    "</head><body>\n<a href=\"http://example.com/page\">Example</a> <A HREF='http://x.cn/'>X</A>"
    " <a name=\"n\">no</a><a class=x href=http://y.org/p?q=1 target=_blank>Y\nZ</a>"
    "<a href=\"/relative\">R</a></body></html>",
    "找到相关网页约12,300篇，用时0.1秒",
    "百度一下，找到相关网页约 <b>1,234</b> 个",
    "抱歉，没有找到与“xyz”相关的网页。有 <b>56</b> 条",
    "example.com/ \t 12K 2009-1-15 - 快照",
    "ABC abc Abc 中文ABC中文abc",
    "K k \u212a s S \u017f \u00df \u1e9e \u03a3\u03c3\u03c2 \u00e5\u00c5\u212b \u03b8\u03d1\u03f4",
    "kK \u03c9\u03a9\u2126 \u1f80\u1f88 \u019b\ua7dc kk \u212a\u212a",
    "\u00e9 \u00c9 e\u0301",
    std::string("\x01\x08\\c_\x1f\x0a\x00", 8) +
        "a-z0\x01"
        "8",
    "a{,5} x{1 x{a} {} ] } a{1,2 x{",
    "[a-z] [[:alpha:]] $^. | *+?(){}",
    "http://www.example.com/path/to?x=1\nhttp://other.org/",
    "foofoo foo barfoo\n",
    "aaaab aabcd abcd abbcd",
    "a\\e\\z A Z \\Qa\\E aQaE hRNX K G p{L} k a\te\x1b",
};

const std::vector<std::string> kReplacements = {"", "$1", "[$&]"};

// The rest of the replacement syntax, on small subjects: the output of "$`"
// and "$'" grows with the subject for every match.
const std::vector<std::string> kReplacementPatterns = {
    R"(\d+)", R"(b)", R"()", R"(x*)", R"((a)(b)?)", R"((\w+)\s(\w+))", R"((a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)?)"};
const std::vector<std::string> kReplacementSubjects = {"", "a1b22c", "xbx", "ab a", "abcdefghijk"};
const std::vector<std::string> kReplacementSyntax = {"<$`|$'>",         "$'$`", "$`$&$'", "$$$2-$1$0$01$9$10$",
                                                     "$11$011$00$<a>$", "$$$$$"};

struct Case {
  std::string pattern;
  PatternOptions options;
  std::vector<std::string> subjects;
  std::vector<std::string> replacements;
};

// Multiline changes only "^" and "$"; ignoreCase only patterns with letters
// (or escapes, which are letters too).
bool mayDependOnMultiLine(std::string_view pattern) { return pattern.find_first_of("^$") != std::string_view::npos; }
bool mayDependOnCase(std::string_view pattern) {
  return std::any_of(pattern.begin(), pattern.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c & 0x80) != 0; });
}

std::vector<Case> buildCases() {
  std::vector<Case> cases;
  auto addVariants = [&](const std::vector<std::string>& patterns, const std::vector<std::string>& subjects,
                         const std::vector<std::string>& replacements) {
    for (const auto& pattern : patterns) {
      for (const bool ignoreCase : {false, true}) {
        if (ignoreCase && !mayDependOnCase(pattern)) continue;
        for (const bool multiLine : {false, true}) {
          if (multiLine && !mayDependOnMultiLine(pattern)) continue;
          cases.push_back({pattern, {ignoreCase, multiLine}, subjects, replacements});
        }
      }
    }
  };
  addVariants(kPatterns, kSubjects, kReplacements);
  addVariants(kReplacementPatterns, kReplacementSubjects, kReplacementSyntax);
  return cases;
}

json casesToJson(const std::vector<Case>& cases) {
  json list = json::array();
  for (const auto& c : cases) {
    list.push_back({{"pattern", c.pattern},
                    {"ignoreCase", c.options.ignoreCase},
                    {"multiLine", c.options.multiLine},
                    {"subjects", c.subjects},
                    {"replacements", c.replacements}});
  }
  return list;
}

// ---- running node

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool nodeAvailable() { return std::system("node --version > /dev/null 2>&1") == 0; }

std::optional<std::filesystem::path> oracleScript() {
  const char* sourceDir = std::getenv("TEVRAK_SOURCE_DIR");
  if (sourceDir == nullptr) return std::nullopt;
  return std::filesystem::path(sourceDir) / "src/regex/testdata/regexp_oracle.js";
}

// A file in the temporary directory, removed with its owner.
class TempFile {
 public:
  explicit TempFile(const std::string& stem)
      : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + ".json")) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

json runOracle(const std::filesystem::path& script, const json& cases) {
  const TempFile input("tevrak-regex-oracle-in");
  const TempFile output("tevrak-regex-oracle-out");
  std::ofstream(input.path()) << cases.dump();
  const std::string command = "node " + shellQuote(script.string()) + " " + shellQuote(input.path().string()) + " > " +
                              shellQuote(output.path().string());
  if (std::system(command.c_str()) != 0) throw std::runtime_error("node failed: " + command);
  std::ifstream in(output.path());
  return json::parse(in);
}

// ---- what this engine answers, in the oracle's shape

json groupsToJson(const Match& match, std::string_view subject) {
  json groups = json::array();
  for (const auto& group : match.groups) {
    groups.push_back(group ? json(std::string(group->in(subject))) : json(nullptr));
  }
  return groups;
}

json engineResult(const Case& c) {
  std::optional<CompiledPattern> pattern;
  try {
    pattern = CompiledPattern::compile(c.pattern, c.options);
  } catch (const automation::AutomationError& error) {
    return {{"error", error.description()}};
  }
  json results = json::array();
  for (const std::string& subject : c.subjects) {
    json matches = json::array();
    Utf16Offsets offsets(subject);
    for (const Match& match : pattern->allMatches(subject)) {
      matches.push_back({{"index", offsets.at(match.whole.begin)},
                         {"value", std::string(match.whole.in(subject))},
                         {"groups", groupsToJson(match, subject)}});
    }
    json replaceAll = json::array();
    json replaceFirst = json::array();
    for (const std::string& replacement : c.replacements) {
      replaceAll.push_back(pattern->replace(subject, replacement, ReplaceScope::All));
      replaceFirst.push_back(pattern->replace(subject, replacement, ReplaceScope::First));
    }
    results.push_back({{"test", pattern->test(subject)},
                       {"matches", matches},
                       {"replaceAll", replaceAll},
                       {"replaceFirst", replaceFirst}});
  }
  return {{"results", results}};
}

std::string describe(const Case& c) {
  return "/" + c.pattern + "/" + (c.options.ignoreCase ? "i" : "") + (c.options.multiLine ? "m" : "");
}

void compareCase(const Case& c, const json& expected, const json& actual) {
  if (expected.contains("error") || actual.contains("error")) {
    EXPECT_EQ(expected.contains("error"), actual.contains("error"))
        << describe(c) << " compiles in only one engine: node " << expected.dump() << ", here " << actual.dump();
    return;
  }
  for (std::size_t i = 0; i < c.subjects.size(); ++i) {
    const json& want = expected["results"][i];
    const json& got = actual["results"][i];
    for (const char* field : {"test", "matches", "replaceAll", "replaceFirst"}) {
      EXPECT_EQ(want[field], got[field]) << describe(c) << " on " << json(c.subjects[i]).dump() << ": " << field
                                         << " differs\n  node: " << want[field].dump()
                                         << "\n  here: " << got[field].dump();
    }
  }
}

TEST(RegExpOracle, MatchesTheJavaScriptEngine) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed; the differential test needs it";
  const auto script = oracleScript();
  if (!script) GTEST_SKIP() << "TEVRAK_SOURCE_DIR is not set; run the test through ctest";

  const std::vector<Case> cases = buildCases();
  const json expected = runOracle(*script, casesToJson(cases));
  ASSERT_EQ(expected.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    compareCase(cases[i], expected[i], engineResult(cases[i]));
  }
}

}  // namespace
}  // namespace tevrak::regex
