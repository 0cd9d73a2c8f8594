// pr end to end, against a local stand-in for the PR-code service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics_test_fixture.h"

namespace tevrak::metrics {
namespace {

using automation::Variant;

// No port here, because kPrHost has none and the key then goes straight from host to path.
constexpr const char* kQuery = "pr.service.test/api/prcode.php?domain=mysite.test";

// A second copy of the markup, since the constants in pr_badge.cpp are local to that file. A
// change to the frame has to be made in both places, down to the two spaces before src.
const std::string kOpening =
    "<span style=\"float:left;width:20px;height:20px;overflow:hidden;position:relative\"><iframe "
    "style=\"position:absolute;left:-62px;width:90px;height:20px;border:0;\" MARGINHEIGHT=0 id=prframe2 "
    "MARGINWIDTH=0 FRAMEBORDER=0 frameborder=0 scrolling=no  src=\"";
const std::string kClosing = "\"></iframe></span>";

std::string frame(const std::string& source) { return kOpening + source + kClosing; }

class PrTest : public MetricsTest {};

// Measures the copies above, not the output of pr; the framing cases below tie the two together.
TEST_F(PrTest, FrameTextsHaveTheirFixedLengths) {
  EXPECT_EQ(kOpening.size(), 248u);
  EXPECT_EQ(kClosing.size(), 18u);
}

TEST_F(PrTest, FramesTheServicesAnswer) {
  struct Case {
    const char* name;
    std::string answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an absolute address", "http://badge.test/pr.php?d=mysite.test&s=2",
       frame("http://badge.test/pr.php?d=mysite.test&s=2")},
      {"a secure address in capitals", "HTTPS://badge.test/x", frame("HTTPS://badge.test/x")},
      {"leading white space stays", " \t\nhttp://badge.test/", frame(" \t\nhttp://badge.test/")},
      {"a trailing line break stays", "http://badge.test/\r\n", frame("http://badge.test/\r\n")},
      {"a double quote becomes a reference", "http://badge.test/\" onload=\"x",
       frame("http://badge.test/&quot; onload=&quot;x")},
      {"script", "javascript:alert(1)", "E"},
      {"script after white space, in capitals", "  JavaScript:alert(1)", "E"},
      {"a data address", "data:text/html,<script>alert(1)</script>", "E"},
      {"another script scheme", "vbscript:msgbox(1)", "E"},
      {"a character reference that the browser would decode", "&#106;avascript:alert(1)", "E"},
      {"a relative address", "/badge.php", "E"},
      {"a scheme that only starts like http", "httpx://badge.test/", "E"},
      {"white space alone", "  ", "E"},
      {"an empty answer gets an empty source", "", frame("")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    services_.answer(kQuery, FakeServices::utf8Page(row.answer));
    EXPECT_EQ(result("pr", "mysite.test"), row.expected);
  }
}

TEST_F(PrTest, FailedFetchIsTheErrorMarker) {
  // The body would be framed if the status were 200, so "E" can only come from the failed fetch.
  services_.answer(kQuery, FakeServices::utf8Page("http://badge.test/", 500));
  EXPECT_EQ(result("pr", "mysite.test"), "E");
  // The refusal takes precedence over the 500 answer that is still registered for this key.
  services_.refuse(kQuery);
  EXPECT_EQ(result("pr", "mysite.test"), "E");
}

TEST_F(PrTest, AsksTheServiceOnceWhateverNoneHolds) {
  services_.answer(kQuery, FakeServices::utf8Page("http://badge.test/"));
  for (const Variant& none : {Variant(), Variant::int16(0), Variant("none")}) {
    EXPECT_EQ(result("pr", "mysite.test", none), frame("http://badge.test/"));
  }
  // Three calls leave three identical requests, so the last argument neither reaches the address
  // nor causes another fetch.
  EXPECT_EQ(services_.requests(), (std::vector<std::string>{kQuery, kQuery, kQuery}));
}

}  // namespace
}  // namespace tevrak::metrics
