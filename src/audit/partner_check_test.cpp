#include "audit/partner_check.h"

#include <gtest/gtest.h>


#include "interface/friend_link_identity.h"
#include "localweb/sample_web_server.h"

namespace tevrak::audit {

using localweb::SampleRoute;

using host::Binding;
using host::CallOutcome;
using host::PageRunner;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using localweb::useHttpProxy;
using localweb::useServiceHosts;
namespace {

using namespace std::chrono_literals;

SampleRoute route(std::string host, std::optional<int> status, std::string contentType, std::string body) {
  SampleRoute result;
  result.host = std::move(host);
  result.path = "/";
  result.status = status;
  if (!contentType.empty()) result.contentType = std::move(contentType);
  result.body = std::move(body);
  return result;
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
        })) {
    useHttpProxy(server_.origin());
    // Hosts the server does not know: every metric answers from a 404.
    useServiceHosts("baidu.sample.test", "google.sample.test", "prcode.sample.test");
  }

  PartnerLink linkTo(const std::string& host) { return {1, "http://" + host + "/", host, host}; }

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
      {"chayuan.example", "notfound.test", true},   // a 404 page's text counts, as wl sees it
      {"chayuan.example", "error.test", false},
      {"chayuan.example", "dots.test", true},       // the dot is a pattern character
      {"CHAYUAN.EXAMPLE", "markup-charset.test", true},
      {"chayuan.example", "drop.test", false},      // wl tests "错误"
      {"错", "drop.test", true},                    // ... which this pattern matches
      {"茶园网", "no.test", true},                   // decoded from GBK before the test
      {"", "error.test", true},
      {"chayuan.example", "unknown-host.test", false},  // the server's own 404 answer
      {"chayuan.example", "undecodable.test", std::nullopt},
      {"chayuan.example", "undecodable404.test", std::nullopt},
      {"chayuan(", "yes.test", std::nullopt},       // not a pattern: wl fails too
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
      EXPECT_EQ(wl.value->asString(), *result.backLink ? R"(<img src="linkimg/y.gif" />)" : R"(<img src="linkimg/n.gif" />)");
    }
  }
}

TEST_F(PartnerCheckTest, TheFetchIsRecordedAsItEnded) {
  PageRunner page(application_, component::kProgId, Binding::Bound);

  const PartnerResult found = checkPartner(page, "chayuan.example", linkTo("markup-charset.test"));
  EXPECT_EQ(found.fetch.outcome, FetchOutcome::Page);
  EXPECT_EQ(found.fetch.httpStatus, 200);
  EXPECT_NE(found.fetch.pageText.find("竹"), std::string::npos);  // decoded from Big5
  EXPECT_EQ(found.nofollow, "nofollow");
  EXPECT_EQ(found.outboundLinks, 1u);
  EXPECT_EQ(verdictOf(found), PartnerVerdict::Nofollow);

  const PartnerResult missing = checkPartner(page, "chayuan.example", linkTo("notfound.test"));
  EXPECT_EQ(missing.fetch.outcome, FetchOutcome::Page);
  EXPECT_EQ(missing.fetch.httpStatus, 404);
  EXPECT_EQ(missing.fetch.pageText, "<p>gone</p><!-- chayuan.example -->");
  EXPECT_EQ(verdictOf(missing), PartnerVerdict::Failed);

  const PartnerResult dropped = checkPartner(page, "chayuan.example", linkTo("drop.test"));
  EXPECT_EQ(dropped.fetch.outcome, FetchOutcome::RequestFailed);
  EXPECT_FALSE(dropped.fetch.httpStatus.has_value());
  EXPECT_FALSE(dropped.fetch.failure.value_or("").empty());
  EXPECT_FALSE(dropped.outboundLinks.has_value());

  const PartnerResult undecodable = checkPartner(page, "chayuan.example", linkTo("undecodable.test"));
  EXPECT_EQ(undecodable.fetch.outcome, FetchOutcome::Undecodable);
  ASSERT_FALSE(undecodable.failures.empty());
  EXPECT_EQ(undecodable.failures.front().method, "getHTML2");
  EXPECT_EQ(verdictOf(undecodable), PartnerVerdict::Failed);

  // The metric methods ran for the host in every case, and their
  // stand-ins answered 404, the error marker.
  for (const PartnerResult* result : {&found, &missing, &dropped, &undecodable}) {
    EXPECT_EQ(result->baidu, "E");
    EXPECT_EQ(result->kz, "E");
    EXPECT_EQ(result->guge, "E");
    EXPECT_EQ(result->pr, "E");
  }
}

}  // namespace
}  // namespace tevrak::audit
