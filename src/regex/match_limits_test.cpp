// Hostile patterns end with an error instead of running on, and the limits
// still leave room for the patterns pages use over pages of ten megabytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {
namespace {

namespace code = automation::code;
using automation::AutomationError;

constexpr PatternOptions kPlain{};

void expectTooComplex(const std::function<void()>& run, std::string_view what) {
  try {
    run();
    ADD_FAILURE() << what << " finished without hitting a limit";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kOutOfStackSpace) << what << ": " << error.description();
    EXPECT_NE(error.description().find("too complex"), std::string::npos) << error.description();
  }
}

TEST(MatchLimits, CatastrophicBacktrackingFailsWithTheLimitError) {
  struct Row {
    std::string_view pattern;
    std::string subject;
  };
  const std::vector<Row> rows = {
      // Each ends in "$" so that no required letter lets PCRE2 give up early.
      {"(a+)+$", std::string(30, 'a') + "!"},
      {"(x+x+)+$", std::string(40, 'x') + "!"},
      {"^(\\w+\\s?)*$", std::string(40, 'w') + "!"},
      {"(a|aa)+$", std::string(60, 'a') + "!"},
  };
  for (const Row& row : rows) {
    const auto pattern = CompiledPattern::compile(row.pattern, kPlain);
    expectTooComplex([&] { pattern.test(row.subject); }, row.pattern);
    expectTooComplex([&] { pattern.allMatches(row.subject); }, row.pattern);
    expectTooComplex([&] { pattern.replace(row.subject, "", ReplaceScope::All); }, row.pattern);
  }
}

TEST(MatchLimits, DeepRecursionOverAHugeSubjectFailsWithTheLimitError) {
  // Every iteration of the group leaves a backtracking point, so the stack
  // grows with the run of "a" until it reaches its maximum before the "c".
  const auto pattern = CompiledPattern::compile("(?:(a)|b)*c", kPlain);
  const std::string subject = std::string(16 * 1024 * 1024, 'a') + "c";
  expectTooComplex([&] { pattern.test(subject); }, "(?:(a)|b)*c");
}

// A page of about ten megabytes such as a link exchange reads: mixed Chinese
// and ASCII text, links with double, single and no quotes, relative links,
// and tags that start with "<a" without being links.
struct Page {
  std::string html;
  std::vector<std::string> absoluteLinks;
  std::size_t tags = 0;
};

Page makePage(std::size_t targetSize) {
  Page page;
  auto tag = [&](const std::string& text) {
    page.html += text;
    ++page.tags;
  };
  tag("<html>");
  tag("<head>");
  tag("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">");
  tag("</head>");
  tag("<body>");
  page.html += "\n";
  for (std::size_t i = 0; page.html.size() < targetSize; ++i) {
    const std::string n = std::to_string(i);
    const std::string url = "http://site" + n + ".example.com/page" + n + ".html";
    tag("<div class=\"item\">");
    tag("<a href=\"/local/" + n + "\">");
    page.html += "本地链接";
    tag("</a>");
    page.html += " 友情链接交换，欢迎访问 ";
    const char* quote = i % 3 == 0 ? "\"" : i % 3 == 1 ? "'" : "";
    tag(std::string("<a href=") + quote + url + quote + " target=\"_blank\">");
    page.html += "站点 " + n + " Site";
    tag("</a>");
    page.absoluteLinks.push_back(url);
    tag("<abbr title=\"x\">");
    page.html += "缩写";
    tag("</abbr>");
    page.html += " text text text, 12K 2009-1-15 ";
    tag("<img src=\"/i.png\">");
    tag("</div>");
    page.html += "\r\n";
  }
  tag("<p>");
  page.html += "百度一下，找到相关网页约12,300篇，用时0.1秒 约 ";
  tag("<b>");
  page.html += "1,234";
  tag("</b>");
  page.html += " 个 example.com/ \t 12K 2009-1-15";
  tag("</p>");
  tag("<a name=\"bottom\">");
  tag("</body>");
  tag("</html>");
  return page;
}

class LargePage : public ::testing::Test {
 protected:
  static const Page& page() {
    static const Page kPage = makePage(10 * 1024 * 1024);
    return kPage;
  }
};

TEST_F(LargePage, LinkPatternFindsEveryAbsoluteLink) {
  const auto pattern = CompiledPattern::compile(R"(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)",
                                                {.ignoreCase = true});
  const auto matches = pattern.allMatches(page().html);
  ASSERT_EQ(matches.size(), page().absoluteLinks.size());
  for (std::size_t i = 0; i < matches.size(); ++i) {
    ASSERT_TRUE(matches[i].groups[1]);
    ASSERT_EQ(matches[i].groups[1]->in(page().html), page().absoluteLinks[i]) << i;
  }
  EXPECT_EQ(matches.back().groups[2]->in(page().html), "站点 " + std::to_string(matches.size() - 1) + " Site");
}

TEST_F(LargePage, PagePatternsFinishWithinTheLimits) {
  const std::string& html = page().html;
  EXPECT_EQ(CompiledPattern::compile("<[^>]+>", kPlain).allMatches(html).size(), page().tags);
  const auto tags = CompiledPattern::compile("<[^>]+>", kPlain);
  EXPECT_EQ(tags.replace(html, "", ReplaceScope::All).find('<'), std::string::npos);

  auto group = [&](std::string_view source, PatternOptions options, std::size_t index) {
    const auto match = CompiledPattern::compile(source, options).firstMatch(html);
    if (!match || !match->groups[index]) return std::string("(none)");
    return std::string(match->groups[index]->in(html));
  };
  EXPECT_EQ(group(R"(charset=([^><"']+))", {.multiLine = true}, 0), "gb2312");
  EXPECT_EQ(group(R"(charset=(.+))", kPlain, 0), "gb2312\"></head><body>");
  EXPECT_EQ(group(R"(http:\/\/([^\/]+).*)", kPlain, 0), "site0.example.com");
  EXPECT_EQ(group(R"(找到相关网页(约)?([\s\S]+?)篇)", kPlain, 1), "12,300");
  EXPECT_EQ(group(R"((约|有) <b>([\s\S]+?)<\/b> (个|条))", kPlain, 1), "1,234");
  EXPECT_EQ(group(R"(example\.com\/[\s\t ]+\d+K[\s\t ]+(\d{4}\-\d{1,2}\-\d{1,2}))", kPlain, 0), "2009-1-15");
  EXPECT_FALSE(CompiledPattern::compile("抱歉，没有找到与", kPlain).test(html));
}

TEST_F(LargePage, OneSearchMayScanTheWholePage) {
  // The only match starts at the top and needs a lazy scan over three pages,
  // far more work than a fixed limit sized for short texts would allow.
  const std::string subject = "<a name=\"top\">" + page().html + page().html + page().html + "<a name=\"end\">";
  const auto pattern = CompiledPattern::compile(R"(<a[\s\S]+?name="end">)", kPlain);
  const auto match = pattern.firstMatch(subject);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->whole.begin, 0u);
}

}  // namespace
}  // namespace tevrak::regex
