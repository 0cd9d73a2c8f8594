#include "audit/partner_check.h"

#include <gtest/gtest.h>

#include "audit/partner_verdict.h"
#include "interface/friend_link_identity.h"
#include "localweb/sample_web_server.h"
#include "testing/sample_web_environment.h"

namespace tevrak::audit {
namespace {

using namespace std::chrono_literals;
using host::Binding;
using host::CallOutcome;
using host::PageRunner;
using localweb::SampleRoute;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using testing::useSampleWeb;
using testing::useServiceHosts;

// Takes a copy because judgePartner writes the verdict into its argument; checkPartner itself
// leaves the judging to this step.
Verdict verdictAfterJudging(PartnerResult partner) {
  judgePartner(partner, VerdictRules{}, localDay(std::chrono::system_clock::now()));
  return partner.verdict;
}

// A status of nullopt is for a host that gives no HTTP answer: drop.test uses it and ends as
// RequestFailed.
SampleRoute route(std::string host, std::optional<int> status, std::string contentType, std::string body) {
  SampleRoute result;
  result.host = std::move(host);
  result.path = "/";
  result.status = status;
  // An empty contentType keeps the default that SampleRoute already has.
  if (!contentType.empty()) result.contentType = std::move(contentType);
  result.body = std::move(body);
  return result;
}

constexpr const char* kLinkBack = R"(<a href="http://chayuan.example/">茶园网</a>)";

// The earlier answers are served first, one per request and in order, and then the route's own.
// With {429, 503} on a 200 route, the third fetch is the first to succeed. They are used up as
// they are served, so a test's result depends on how often it has already asked that host.
SampleRoute retried(SampleRoute answer, std::vector<std::optional<int>> earlier) {
  answer.earlier = std::move(earlier);
  return answer;
}

// Partner pages of every kind the fetch can end in, on one local server
// that this process uses as its proxy.
class PartnerCheckTest : public ::testing::Test {
 protected:
  PartnerCheckTest()
      : server_(SampleWebRoutes({
            route("yes.test", 200, "text/html; charset=utf-8", R"(<a href="http://www.chayuan.example/">茶园网</a>)"),
            // "茶园网" in GBK, and no link back.
            route("no.test", 200, "text/html; charset=gbk", "<p>\xB2\xE8\xD4\xB0\xCD\xF8 other.example</p>"),
            route("notfound.test", 404, "text/html; charset=gb2312", "<p>gone</p><!-- chayuan.example -->"),
            route("error.test", 500, "text/html", "<p>server error</p>"),
            route("dots.test", 200, "text/html", "<p>chayuanXexample</p>"),
            route("markup-charset.test", 200, "text/html",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">"
                  "<a href=\"http://chayuan.example/\" rel=\"nofollow\">\xA6\xCB</a>"),
            route("undecodable.test", 200, "text/html; charset=x-no-such-charset", "chayuan.example"),
            route("undecodable404.test", 404, "text/html; charset=x-no-such-charset", "chayuan.example"),
            route("drop.test", std::nullopt, "", ""),
            retried(route("drop-once.test", 200, "text/html", kLinkBack), {std::nullopt}),
            retried(route("busy.test", 200, "text/html", kLinkBack), {429, 503}),
            retried(route("busy-twice.test", 200, "text/html", kLinkBack), {503, 503}),
        })) {
    useSampleWeb(server_);
    // Hosts the server does not know: every metric answers from a 404.
    useServiceHosts("baidu.sample.test", "google.sample.test", "prcode.sample.test");
  }

  // The address ends in "/" to match the path that route() sets.
  PartnerLink linkTo(const std::string& host) { return {1, "http://" + host + "/", host, host}; }

  // Members are destroyed in reverse order, so application_ goes first while the server still
  // exists.
  SampleWebServer server_;
  host::WebApplication application_;
};

TEST_F(PartnerCheckTest, TheVerdictIsWhatWlAnswers) {
  struct Case {
    const char* domain;
    const char* host;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"chayuan.example", "yes.test", true},
      {"chayuan.example", "no.test", false},
      {"chayuan.example", "notfound.test", true},  // a 404 page's text counts, as wl sees it
      {"chayuan.example", "error.test", false},
      {"chayuan.example", "dots.test", true},  // the dot is a pattern character
      {"CHAYUAN.EXAMPLE", "markup-charset.test", true},
      {"chayuan.example", "drop.test", false},  // wl tests "错误"
      {"错", "drop.test", true},                // ... which this pattern matches
      {"茶园网", "no.test", true},              // decoded from GBK before the test
      {"", "error.test", true},
      {"chayuan.example", "unknown-host.test", false},  // the server's own 404 answer
      {"chayuan.example", "undecodable.test", std::nullopt},
      {"chayuan.example", "undecodable404.test", std::nullopt},
      {"chayuan(", "yes.test", std::nullopt},  // not a pattern: wl fails too
  };
  PageRunner page(application_, component::kProgId, Binding::Bound);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + " on " + c.host);
    const PartnerLink link = linkTo(c.host);
    const PartnerResult result = checkPartner(page, c.domain, link);
    EXPECT_EQ(result.backLink, c.expected);
    const CallOutcome wl = page.call("wl", {automation::Variant(c.domain), automation::Variant(link.address)});
    if (wl.error) {
      EXPECT_FALSE(result.backLink.has_value()) << wl.error->description();
    } else {
      ASSERT_TRUE(result.backLink.has_value());
      EXPECT_EQ(wl.value->asString(),
                *result.backLink ? R"(<img src="linkimg/y.gif" />)" : R"(<img src="linkimg/n.gif" />)");
    }
  }
}

TEST_F(PartnerCheckTest, TheFetchIsRecordedAsItEnded) {
  PageRunner page(application_, component::kProgId, Binding::Bound);

  const PartnerResult found = checkPartner(page, "chayuan.example", linkTo("markup-charset.test"));
  EXPECT_EQ(found.fetch.outcome, FetchOutcome::Page);
  EXPECT_EQ(found.fetch.httpStatus, 200);
  EXPECT_EQ(found.backLink, true);
  // Only what was learnt from a page is kept, not the page.
  EXPECT_TRUE(found.fetch.pageText.empty());
  EXPECT_EQ(found.nofollow, "nofollow");
  EXPECT_EQ(found.outboundLinks, 1u);
  EXPECT_EQ(verdictAfterJudging(found), Verdict::Nofollow);

  const PartnerResult missing = checkPartner(page, "chayuan.example", linkTo("notfound.test"));
  EXPECT_EQ(missing.fetch.outcome, FetchOutcome::Page);
  EXPECT_EQ(missing.fetch.httpStatus, 404);
  EXPECT_EQ(missing.backLink, true);  // the error page names the domain in a comment
  EXPECT_EQ(verdictAfterJudging(missing), Verdict::Failed);

  const PartnerResult dropped = checkPartner(page, "chayuan.example", linkTo("drop.test"));
  EXPECT_EQ(dropped.fetch.outcome, FetchOutcome::RequestFailed);
  EXPECT_FALSE(dropped.fetch.httpStatus.has_value());
  EXPECT_FALSE(dropped.fetch.failure.value_or("").empty());
  EXPECT_FALSE(dropped.outboundLinks.has_value());

  const PartnerResult undecodable = checkPartner(page, "chayuan.example", linkTo("undecodable.test"));
  EXPECT_EQ(undecodable.fetch.outcome, FetchOutcome::Undecodable);
  ASSERT_FALSE(undecodable.failures.empty());
  EXPECT_EQ(undecodable.failures.front().method, "getHTML2");
  EXPECT_EQ(verdictAfterJudging(undecodable), Verdict::Failed);

  // The metric methods ran for the host in every case, and their
  // stand-ins answered 404, the error marker.
  for (const PartnerResult* result : {&found, &missing, &dropped, &undecodable}) {
    EXPECT_EQ(result->baidu, "E");
    EXPECT_EQ(result->kz, "E");
    EXPECT_EQ(result->guge, "E");
    EXPECT_EQ(result->pr, "E");
  }
}

TEST(RetryPauseTest, RetryAfterOfABusyAnswerSetsThePauseUpToTenSeconds) {
  using std::chrono::sys_days;
  // The answer came at 23:59:00 on 18 December 2026 (a Friday), and a
  // quarter of a second has gone since.
  const std::chrono::system_clock::time_point now = sys_days(std::chrono::year(2026) / 12 / 18) + 23h + 59min + 250ms;
  PageFetch busy;
  busy.httpStatus = 503;
  PageFetch tooMany;
  tooMany.httpStatus = 429;
  PageFetch reset;
  reset.outcome = FetchOutcome::RequestFailed;
  PageFetch notFound;
  notFound.httpStatus = 404;
  const auto usual = 1000ms;
  struct Case {
    const PageFetch& fetch;
    std::string_view retryAfter;
    std::chrono::milliseconds pause;
  };
  const Case cases[] = {
      {busy, "3", 3000ms},
      {tooMany, " 0\t", 0ms},
      {busy, "120", 10000ms},
      {busy, "99999999999999999999999", 10000ms},
      {busy, "", usual},
      {busy, "-5", usual},
      {busy, "3 seconds", usual},
      {busy, "soon", usual},
      {reset, "3", usual},
      {notFound, "3", usual},
      // A date: the time from now until then, rounded up, at most ten seconds.
      {busy, "Fri, 18 Dec 2026 23:59:04 GMT", 3750ms},
      {tooMany, "Sat, 19 Dec 2026 00:00:00 GMT", 10000ms},
      {busy, "Friday, 18-Dec-26 23:59:04 GMT", 3750ms},
      {busy, "Fri Dec 18 23:59:04 2026", 3750ms},
      {busy, "Fri Dec  8 23:59:04 2026", 0ms},
      // A date gone by: no wait.
      {busy, "Fri, 18 Dec 2026 23:58:59 GMT", 0ms},
      {busy, "Sunday, 06-Nov-94 08:49:37 GMT", 0ms},
      {busy, "Fri, 18 Dec 2026 23:59:00 GMT", 0ms},
      // Not a date as HTTP writes it, or no such day.
      {busy, "Fri, 18 Dec 2026 23:59:04 UTC", usual},
      {busy, "fri, 18 dec 2026 23:59:04 GMT", usual},
      {busy, "Fri, 18 Dec 2026 23:59 GMT", usual},
      {busy, "Fri, 18 Dec 2026 24:00:00 GMT", usual},
      {busy, "Fri, 31 Feb 2026 23:59:04 GMT", usual},
      {busy, "Fri, 18 Dec 2026 23:59:04 GMT trailing", usual},
      {busy, "2026-12-18T23:59:04Z", usual},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(retryPause(test.fetch, test.retryAfter, usual, now), test.pause) << test.retryAfter;
  }
}

// A reset or a busy answer is tried again after the pause, as often as the
// policy allows; the last fetch is the one recorded.
TEST_F(PartnerCheckTest, AFailureThatMayPassIsTriedAgain) {
  PageRunner page(application_, component::kProgId, Binding::Bound);
  const RetryPolicy once{1, 1ms, {}};
  const PartnerResult dropOnce = checkPartner(page, "chayuan.example", linkTo("drop-once.test"), nullptr, once);
  EXPECT_EQ(dropOnce.fetch.httpStatus, 200);
  EXPECT_TRUE(dropOnce.retried);
  EXPECT_EQ(dropOnce.backLinkAnchor, true);

  const PartnerResult busy = checkPartner(page, "chayuan.example", linkTo("busy.test"), nullptr, once);
  EXPECT_EQ(busy.fetch.httpStatus, 503);  // 429, then 503: one retry was not enough
  EXPECT_TRUE(busy.retried);
  const PartnerResult busyTwice =
      checkPartner(page, "chayuan.example", linkTo("busy-twice.test"), nullptr, RetryPolicy{2, 1ms, {}});
  EXPECT_EQ(busyTwice.fetch.httpStatus, 200);

  const PartnerResult notRetried = checkPartner(page, "chayuan.example", linkTo("notfound.test"), nullptr, once);
  EXPECT_FALSE(notRetried.retried);
  const PartnerResult noRetries =
      checkPartner(page, "chayuan.example", linkTo("drop.test"), nullptr, RetryPolicy{0, 1ms, {}});
  EXPECT_FALSE(noRetries.retried);
  EXPECT_EQ(noRetries.fetch.outcome, FetchOutcome::RequestFailed);
}

}  // namespace
}  // namespace tevrak::audit
