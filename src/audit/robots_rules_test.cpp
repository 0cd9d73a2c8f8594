/*
 * These tests go through the public functions only: they parse a text, ask about crawlers and
 * paths, and compare the answers. One covers the choice of group and rule, the other large or
 * costly input and the cutting of addresses.
 */
#include "audit/robots_rules.h"

#include <gtest/gtest.h>

namespace tevrak::audit {
namespace {

TEST(RobotsRulesTest, TheCrawlersGroupThenTheLongestRule) {
  const RobotsRules robots = RobotsRules::parse(
      "# comment\r\n"
      "User-agent: *\r\n"
      "Disallow: /private/\r\n"
      "\r\n"
      "User-agent: Baiduspider\n"
      "User-agent: sogou spider\n"
      "Disallow: /\n"
      "Allow: /public/\n"
      "\n"
      "user-agent: googlebot   # lower case\n"
      "disallow: /*.php$\n"
      "allow: /index.php$\n"
      "Disallow:\n");
  struct Case {
    const char* crawler;
    const char* path;
    bool allowed;
  };
  // For "/public/page.html" both Baiduspider rules match, and "/public/" with 8 characters beats
  // "/" with 1, although the Disallow comes first.
  const Case cases[] = {
      {"Baiduspider", "/", false},
      {"Baiduspider", "/public/page.html", true},
      {"BAIDUSPIDER", "/x", false},
      {"Googlebot", "/", true},
      {"Googlebot", "/a/b.php", false},
      {"Googlebot", "/a/b.php?x=1", true},  // "$": the path must end there
      {"Googlebot", "/index.php", true},
      {"Bingbot", "/private/x", false},  // no group of its own: the "*" group
      {"Bingbot", "/", true},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(robots.allows(test.crawler, test.path), test.allowed) << test.crawler << " " << test.path;
  }
  EXPECT_TRUE(RobotsRules::parse("").allows("Baiduspider", "/"));
  // An error page served in place of robots.txt has no usable line, so no group arises and nothing
  // is forbidden.
  EXPECT_TRUE(RobotsRules::parse("<html>not found</html>").allows("Baiduspider", "/"));
  EXPECT_FALSE(RobotsRules::parse("User-agent: *\nDisallow: /").allows("Googlebot", "/"));
}

// Many stars against a long path end in time, and a huge file is read only
// up to its limit.
TEST(RobotsRulesTest, HostileFilesStayCheap) {
  // The path holds no "x", so the pattern must fail, and only after the last star's run has been
  // tried at each remaining position.
  const std::string stars = "User-agent: *\nDisallow: /" + std::string(2000, '*') + "x$\n";
  EXPECT_TRUE(RobotsRules::parse(stars).allows("Googlebot", "/" + std::string(5000, 'a')));
  // The first line takes 14 bytes, so the cut falls inside the run of "#" and the Disallow line is
  // never seen.
  std::string huge = "User-agent: *\n" + std::string(kRobotsLimit, '#') + "\nDisallow: /\n";
  EXPECT_TRUE(RobotsRules::parse(huge).allows("Googlebot", "/"));
  EXPECT_EQ(pathOfAddress("http://a.example"), "/");
  EXPECT_EQ(pathOfAddress("https://a.example/x/y?q=1#top"), "/x/y?q=1");
  EXPECT_EQ(pathOfAddress("http://a.example?q"), "/?q");
}

}  // namespace
}  // namespace tevrak::audit
