/*
 * Runs readSiteInput over a table of typed texts with the domain each must give, and over a list
 * of texts it must refuse. The table also says whether a note is due, and one case fixes the
 * note's full wording.
 */
#include "session/site_input.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"

namespace tevrak::session {
namespace {

TEST(SiteInputTest, WhatIsTypedBecomesTheDomain) {
  struct Case {
    const char* typed;
    const char* domain;
    // Whether a note is expected; false just for the text that already is the domain.
    bool noted;
  };
  const Case cases[] = {
      {"site.com", "site.com", false},
      {"http://site.com", "site.com", true},
      {"http://site.com/", "site.com", true},
      {"HTTPS://Site.COM/any/path?x=1#top", "site.com", true},
      {"  www.site.com.  ", "www.site.com", true},
      {"site.com:8080/", "site.com:8080", true},
      {"茶园.example:8080", "xn--fcs934h.example:8080", true},
      {"http://user@site.com/", "site.com", true},
      {"茶园.example", "xn--fcs934h.example", true},
      {"https://茶园.EXAMPLE/首页", "xn--fcs934h.example", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.typed);
    const SiteInput input = readSiteInput(test.typed);
    EXPECT_EQ(input.domain, test.domain);
    EXPECT_EQ(input.note.has_value(), test.noted);
    if (input.note) {
      EXPECT_NE(input.note->find(test.domain), std::string::npos);
    }
  }
  // Compares the optional itself, so a missing note fails the test instead of being dereferenced.
  EXPECT_EQ(readSiteInput("https://site.com/a").note, "auditing site.com: the scheme dropped, the path dropped");
}

TEST(SiteInputTest, TextsWithoutAHostAreRefused) {
  // Covers an empty host, misplaced dots and hyphens, forbidden characters, and ports that are
  // zero, empty, above 65535 or not all digits.
  for (const char* typed : {"", "http://", "https:///path", "a..b", "site com", "<script>", ".site.com", "-x.example",
                            "a.example:0", "a.example:", "a.example:65536", "a.example:8o", "a:1:2", "a.example\n.b"}) {
    EXPECT_THROW(readSiteInput(typed), automation::AutomationError) << typed;
  }
}

}  // namespace
}  // namespace tevrak::session
