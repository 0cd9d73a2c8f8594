// baidu end to end, against a local stand-in for Baidu's search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics_test_fixture.h"

namespace tevrak::metrics {
namespace {

using automation::Variant;

// The request as the fake services name it: host, path and query without a scheme.
constexpr const char* kQuery = "baidu.search.test/s?wd=site:mysite.test/";

class BaiduTest : public MetricsTest {};

TEST_F(BaiduTest, ReadsTheSummaryLine) {
  struct Case {
    const char* name;
    std::string page;
    const char* expected;
  };
  // The pattern's second group is returned with its commas removed and nothing else changed, so
  // tags and a trailing blank survive in the markup row. The notice is tried only when no summary
  // matches, which is why a page with both gives 3 and not 0.
  const std::vector<Case> cases = {
      {"about, with thousands separators", "<p>找到相关网页约1,234,567篇，用时0.1秒</p>", "1234567"},
      {"without about", "找到相关网页89篇", "89"},
      {"the first summary decides", "找到相关网页约12篇 ... 找到相关网页约34篇", "12"},
      {"markup before the counter word stays", "找到相关网页约<b>1,200</b> 篇", "<b>1200</b> "},
      {"summary and notice", "抱歉，没有找到与 找到相关网页3篇", "3"},
      {"the no-result notice", "<div>抱歉，没有找到与“mysite.test”相关的网页。</div>", "0"},
      {"the notice without its last word", "抱歉，没有找到", "M"},
      {"a verification page", "<title>安全验证</title>", "M"},
      {"an empty page", "", "M"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    services_.answer(kQuery, FakeServices::utf8Page(row.page));
    EXPECT_EQ(result("baidu", "mysite.test"), row.expected);
  }
}

TEST_F(BaiduTest, SendsOneSiteQueryWithItsSlash) {
  services_.answer(kQuery, FakeServices::utf8Page("找到相关网页7篇"));
  EXPECT_EQ(result("baidu", "mysite.test"), "7");
  // The whole list is compared, so a second query or a missing slash would fail.
  EXPECT_EQ(services_.requests(), std::vector<std::string>{kQuery});
}

TEST_F(BaiduTest, PageWithoutCharsetIsReadAsGb2312) {
  localweb::Response response;
  // No charset is named here, so the summary is found only when the page is decoded with the
  // GB2312 that baidu passes as its fallback. The body's literal is split because a hex escape
  // would otherwise take in the digit after it.
  response.headers = {{"Content-Type", "text/html"}};
  response.body =
      "\xd5\xd2\xb5\xbd\xcf\xe0\xb9\xd8\xcd\xf8\xd2\xb3\xd4\xbc"
      "1,234"
      "\xc6\xaa";
  services_.answer(kQuery, response);
  EXPECT_EQ(result("baidu", "mysite.test"), "1234");
}

TEST_F(BaiduTest, FailedFetchIsTheErrorMarker) {
  // The failure text holds a summary line; it is not looked at.
  services_.answer(kQuery, FakeServices::utf8Page("找到相关网页约5篇", 404));
  EXPECT_EQ(result("baidu", "mysite.test"), "E");
  // A refused request ends in the same marker as an error status.
  services_.refuse(kQuery);
  EXPECT_EQ(result("baidu", "mysite.test"), "E");
}

TEST_F(BaiduTest, NoneDoesNotMatter) {
  services_.answer(kQuery, FakeServices::utf8Page("找到相关网页约2,000篇"));
  // baidu leaves its second parameter unnamed and unread, so neither its kind nor its value can
  // change the count.
  for (const Variant& none : {Variant(), Variant::int16(3), Variant("text")}) {
    EXPECT_EQ(result("baidu", "mysite.test", none), "2000");
  }
}

TEST_F(BaiduTest, UnreadableFailureAnswerIsATypeMismatch) {
  // A non-200 answer in a charset that the decoder does not know: the
  // fetcher answers Empty instead of a status pair.
  localweb::Response response = FakeServices::utf8Page("gone", 404);
  response.headers = {{"Content-Type", "text/html; charset=x-no-such-charset"}};
  services_.answer(kQuery, response);
  host::CallOutcome outcome = call("baidu", "mysite.test");
  // Ends the test when there is no error, since the last check reads through it. The call fails
  // outright here instead of answering "E", because Empty cannot be read as a pair.
  ASSERT_TRUE(outcome.error);
  EXPECT_FALSE(outcome.value);
  EXPECT_EQ(outcome.error->code(), automation::code::kTypeMismatch);
}

}  // namespace
}  // namespace tevrak::metrics
