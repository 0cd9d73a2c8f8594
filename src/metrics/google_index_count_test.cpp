// guge end to end, against a local stand-in for Google's search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics_test_fixture.h"

namespace tevrak::metrics {
namespace {

using automation::Variant;

// The key that FakeServices builds for this query: host, port, then path with the query. A key
// that differs in any part would get the 404 page instead.
constexpr const char* kQuery = "google.search.test:8080/search?q=site:mysite.test";

class GugeTest : public MetricsTest {};

TEST_F(GugeTest, ReadsTheResultSummary) {
  struct Case {
    const char* name;
    std::string page;
    const char* expected;
  };
  // The rows follow the order of checks in guge: summary, no-result notice, block notice. For "约
  // <b>1,234</b> 条" group index 1 gives "1,234", and dropping the comma gives "1234". The pattern
  // wants exactly one space on each side of the bold part, and it ignores case, whereas the search
  // for "302 Moved" does not.
  const std::vector<Case> cases = {
      {"about, with a separator", "找到约 <b>1,234</b> 条结果", "1234"},
      {"there are, with the other counter word", "共有 <b>56</b> 个", "56"},
      {"bold tags in capitals", "约 <B>7,000</B> 条", "7000"},
      {"no space before the bold tag", "约<b>1</b> 条", "E"},
      {"two spaces after it", "约 <b>1</b>  条", "E"},
      {"the first summary decides", "约 <b>1</b> 条 有 <b>2</b> 个", "1"},
      {"summary before the block check", "发送自动查询 约 <b>3</b> 条", "3"},
      {"the no-result notice", "找不到和您的查询 \"site:mysite.test\" 相符的内容", "0"},
      {"the notice wins over a block text", "302 Moved 找不到和您的查询", "0"},
      {"the refusal notice", "我们的系统检测到您的计算机网络中存在异常流量。您可能在发送自动查询。",
       "not much request"},
      {"a moved page", "<title>302 Moved</title>", "not much request"},
      {"moved in lower case", "<title>302 moved</title>", "E"},
      {"an empty page", "", "E"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    services_.answer(kQuery, FakeServices::utf8Page(row.page));
    EXPECT_EQ(result("guge", "mysite.test"), row.expected);
  }
}

// A failed fetch skips the summary and the no-result notice: guge searches only the failure's text
// for the two block phrases. The third row shows that status 302 alone does not count as a block.
TEST_F(GugeTest, LooksForTheRefusalInTheFailureText) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a refusal page", 403, "<p>您可能在发送自动查询</p>", "not much request"},
      {"a moved page", 302, "<h1>302 Moved</h1>", "not much request"},
      {"a 302 without the words", 302, "<h1>elsewhere</h1>", "E"},
      {"an error page", 500, "internal error", "E"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    services_.answer(kQuery, FakeServices::utf8Page(row.body, row.status));
    EXPECT_EQ(result("guge", "mysite.test"), row.expected);
  }
  // Refusals are checked before answers, so the 500 page still registered under this key is not
  // served. Nothing takes a refusal back, hence its place at the end.
  services_.refuse(kQuery);
  EXPECT_EQ(result("guge", "mysite.test"), "E");
}

TEST_F(GugeTest, SendsOneQueryAndReadsUtf8ByDefault) {
  // No charset declared: the hint "utf-8" takes the text as it came.
  localweb::Response response;
  response.headers = {{"Content-Type", "text/html"}};
  response.body = "约 <b>4,321</b> 条";
  services_.answer(kQuery, response);
  for (const Variant& none : {Variant(), Variant::int16(1), Variant("x")}) {
    EXPECT_EQ(result("guge", "mysite.test", none), "4321");
  }
  // One entry per call: whatever the last argument holds, it neither adds a request nor alters the
  // address.
  EXPECT_EQ(services_.requests(), (std::vector<std::string>{kQuery, kQuery, kQuery}));
}

TEST_F(GugeTest, UnreadableFailureAnswerIsATypeMismatch) {
  localweb::Response response = FakeServices::utf8Page("gone", 404);
  response.headers = {{"Content-Type", "text/html; charset=x-no-such-charset"}};
  services_.answer(kQuery, response);
  // Uses call() and not result(), which would fold the error code into a text. guge lets this
  // error through instead of turning it into "E".
  host::CallOutcome outcome = call("guge", "mysite.test");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), automation::code::kTypeMismatch);
}

}  // namespace
}  // namespace tevrak::metrics
