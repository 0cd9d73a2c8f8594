/*
 * Runs whole audits against a sample web served inside the test process and holds the results to a
 * fixed table. The fixture builds the server from routes.txt and points the process at it before a
 * test body runs; audit() then runs one domain and hands back its result or throws its error.
 * expectSampleRows compares partners with kSampleRows by position. Two tests share it, one with
 * the default jobs and one with a single worker a lane, so a result that hangs on scheduling shows
 * as a differing row. The other tests vary the request, the observer or the domain.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "audit/audit_run.h"
#include "localweb/sample_web_server.h"
#include "testing/sample_web_environment.h"

namespace tevrak::audit {

using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using testing::useSampleWeb;
using testing::useServiceHosts;
namespace {

// TEVRAK_SOURCE_DIR must be set before the tests start: getenv answers null for an unset variable,
// and a path cannot be made from null.
std::filesystem::path sampleWebTable() {
  return std::filesystem::path(std::getenv("TEVRAK_SOURCE_DIR")) / "sampleweb" / "routes.txt";
}

// The bundled sample web, served for this process as the demo serves it.
class SampleWebAudit : public ::testing::Test {
 protected:
  SampleWebAudit() : server_(SampleWebRoutes::load(sampleWebTable())) {
    useSampleWeb(server_);
    useServiceHosts("baidu.sample.test", "google.sample.test", "prcode.sample.test");
  }

  // One site's audit; the error of activation or getLinks thrown.
  AuditResult audit(const AuditRequest& request, const RunObserver& observer = {}) {
    std::vector<SiteAudit> sites = runAudits(application_, {{request.domain}, request}, observer);
    // Thrown rather than returned, so that a test which does not expect the error fails under
    // GoogleTest instead of comparing an unfinished audit.
    if (sites.front().error) throw *sites.front().error;
    // The audit is part of an element of sites, so without std::move the return would copy it with
    // all its rows.
    return std::move(sites.front().audit);
  }

  static AuditRequest requestFor(const char* domain, unsigned jobs = kDefaultJobs) {
    AuditRequest request;
    request.domain = domain;
    request.jobs = jobs;
    request.retry.pause = std::chrono::milliseconds(10);
    return request;
  }

  // Declared before application_ and so destroyed after it: the server is still there while the
  // application is torn down.
  SampleWebServer server_;
  host::WebApplication application_;
};

// The date days before today, as the sample web's Baidu writes it.
std::string daysAgo(int days) {
  const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm local{};
  ::localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, and nothing is padded: 5 March 2024 gives
  // "2024-3-5". The fixed dates in the table, such as "2024-06-01", do not come from here.
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

// For backLink, nofollow, outbound and status an empty optional is itself the expected value:
// taoci.example must have no outbound count, while yuanyi.example must have a count of 0. Only in
// retried does nullopt mean that the field is not compared, and a row that leaves retried out
// expects false.
struct ExpectedRow {
  int index;
  const char* host;
  const char* anchorText;
  Verdict verdict;
  std::optional<bool> backLink;
  std::optional<std::string> nofollow;
  std::optional<std::size_t> outbound;
  std::optional<int> status;
  const char* baidu;
  // Owns its text because daysAgo returns a temporary string; a const char* into it would dangle
  // once the table is built.
  std::string kz;
  const char* guge;
  // nullopt where it depends on libcurl: a dropped connection that was
  // reused is sent again by libcurl itself, a new one by the audit's retry.
  std::optional<bool> retried = false;
};

// What sampleweb/ holds, partner by partner (see sampleweb/README.md).
const ExpectedRow kSampleRows[] = {
    {1, "www.shanshui.example", "山水旅游网", Verdict::Ok, true, {}, 6, 200, "12300", daysAgo(1), "8420"},
    {2, "meishi.example", "美食天下", Verdict::Ok, true, {}, 3, 200, "89", daysAgo(2), "75"},
    {3, "www.huaniao.example", "", Verdict::Nofollow, true, "nofollow", 3, 200, "0", "1970-01-01", "0"},
    {4, "shufa.example", "书法之家", Verdict::Nofollow, true, "sponsored", 2, 200, "0", "1970-01-01", "0"},
    {5, "guqin.example", "古琴社", Verdict::NoBackLink, false, {}, 3, 200, "0", "1970-01-01", "0"},
    {6, "yuanyi.example", "园艺世界", Verdict::Failed, false, {}, 0, 404, "0", "1970-01-01", "0"},
    {7, "taoci.example", "陶瓷网", Verdict::Failed, false, {}, {}, {}, "0", "1970-01-01", "0", true},
    {8, "manshenghuo.example", "慢生活", Verdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
    {9, "fengzheng.example", "风筝之乡", Verdict::Nofollow, true, "meta robots", 3, 200, "1024", "2024-06-01", "0"},
    {10,
     "jianzhi.example",
     "剪纸艺术",
     Verdict::LinkFarm,
     true,
     {},
     120,
     200,
     "56000",
     "2023-12-30",
     "not much request"},
    {11, "weiqi.example", "围棋天地", Verdict::Nofollow, true, {}, 2, 200, "0", "1970-01-01", "0"},
    {12, "jingju.example", "京剧票友", Verdict::Nofollow, true, "ugc nofollow", 2, 200, "M", "1970-01-01", "0"},
    {13,
     "wushu.example",
     "武术网 &lt;b&gt;武林&lt;/b&gt;<img src=\"x\" onerror=\"document.title=1\"",
     Verdict::Failed,
     false,
     {},
     0,
     403,
     "0",
     "1970-01-01",
     "0"},
    {14, "zhongyi.example", "中医养生", Verdict::NoBackLink, false, {}, 2, 200, "0", "1970-01-01", "0"},
    {15, "shici.example", "诗词吧", Verdict::Failed, {}, {}, {}, 200, "0", "1970-01-01", "0"},
    {16, "lvcha.example", "绿茶人家", Verdict::ScriptOnly, true, {}, 1, 200, "0", "1970-01-01", "0"},
    {17, "minyue.example", "民乐在线", Verdict::SearchRefused, true, {}, 3, 200, "0", "1970-01-01", "not much request"},
    {18, "ciqi.example", "瓷器收藏", Verdict::StaleSnapshot, true, {}, 2, 200, "310", daysAgo(30), "0"},
    {19, "yinyue.example", "音乐之家", Verdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0", std::nullopt},
    {20, "chaju.example", "茶具之家", Verdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
    // Beside getLinks: the home page's https links, which the sample web
    // serves over TLS. Its certificate does not name www.chadao.example.
    {21, "www.zhihu.example", "知乎茶话", Verdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
    {22, "www.chadao.example", "茶道天下", Verdict::Failed, false, {}, {}, {}, "0", "1970-01-01", "0"},
};

void expectSampleRows(const AuditResult& result) {
  // Asserted before the loop, which indexes partners by the table's positions; the order of the
  // partners is thereby tested too.
  ASSERT_EQ(result.partners.size(), std::size(kSampleRows));
  for (std::size_t i = 0; i < std::size(kSampleRows); ++i) {
    const ExpectedRow& expected = kSampleRows[i];
    const PartnerResult& row = result.partners[i];
    SCOPED_TRACE(expected.host);
    EXPECT_EQ(row.link.index, expected.index);
    EXPECT_EQ(row.link.host, expected.host);
    EXPECT_EQ(row.link.anchorText, expected.anchorText);
    EXPECT_EQ(row.verdict, expected.verdict);
    if (expected.retried) {
      EXPECT_EQ(row.retried, *expected.retried);
    }
    EXPECT_EQ(row.backLink, expected.backLink);
    EXPECT_EQ(row.nofollow, expected.nofollow);
    EXPECT_EQ(row.outboundLinks, expected.outbound);
    EXPECT_EQ(row.fetch.httpStatus, expected.status);
    EXPECT_EQ(row.baidu, expected.baidu);
    EXPECT_EQ(row.kz, expected.kz);
    EXPECT_EQ(row.guge, expected.guge);
    // Row 1 must show the pr6 badge and every other row the pr4 one. A missing pr is read as "",
    // where find gives npos, so it fails here as a wrong badge does.
    EXPECT_EQ(row.pr.value_or("").find(expected.index == 1 ? "badge/pr6.html" : "badge/pr4.html") != std::string::npos,
              true);
  }
}

TEST_F(SampleWebAudit, EveryPartnerRowByRow) {
  const AuditResult result = audit(requestFor("chayuan.example"));
  // Two fewer than the 22 partners: the https links of rows 21 and 22 are not in this count.
  EXPECT_EQ(result.linkCount, 20);
  EXPECT_EQ(result.groupCounter, 3);
  EXPECT_FALSE(result.interrupted);
  EXPECT_FALSE(result.homePageFailure.has_value());
  expectSampleRows(result);
  const AuditSummary summary = summarize(result);
  EXPECT_EQ(summary.partners, 22u);
  EXPECT_EQ(result.partners[20].link.source, LinkSource::Https);
  EXPECT_EQ(result.partners[20].link.address, "https://www.zhihu.example/");
  EXPECT_EQ(result.partners[21].fetch.outcome, FetchOutcome::RequestFailed);
  EXPECT_EQ(result.partners[21].cause, FailureCause::Tls);
  // Not the number of rows with backLink true: the table has 15 of those, 5 of them with the
  // verdict Nofollow.
  EXPECT_EQ(summary.linkingBack, 9u);
  // These counts follow from the table and must change with it: Nofollow is rows 3, 4, 9, 11 and
  // 12, Failed 6, 7, 13, 15 and 22, Ok 1, 2, 8, 19, 20 and 21.
  EXPECT_EQ(summary.count(Verdict::Nofollow), 5u);
  EXPECT_EQ(summary.count(Verdict::Failed), 5u);
  EXPECT_EQ(summary.count(Verdict::Ok), 6u);
  // Position 10 is row 11, weiqi.example, which the table expects as Nofollow although it has no
  // nofollow value.
  EXPECT_EQ(result.partners[10].robotsForbids, (std::vector<std::string>{"Baiduspider"}));
  EXPECT_TRUE(result.partners[0].robotsForbids.empty());
  // The snapshot retry of meishi.example set the shared variable and put it back.
  automation::Variant flag;
  automation::check(application_.application()->getValue("bdkzurl", &flag));
  // The kind is checked as well as the value, so a variable left Empty, or a zero of another type,
  // does not pass as put back.
  EXPECT_EQ(flag.kind(), automation::VariantKind::Int16);
  EXPECT_EQ(flag.asInt16(), 0);
}

TEST_F(SampleWebAudit, OneWorkerALaneFindsTheSameOnWorkerThreads) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<std::size_t> progress;
  RunObserver observer;
  observer.partnerDone = [&](std::size_t, const PartnerResult&, const RunProgress& at) {
    const std::size_t done = at.partnersDone;
    const std::size_t total = at.partners;
    // The observer runs on worker threads, so the set and the vector are only touched under the
    // lock; the test reads them without it once audit() has returned.
    const std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    progress.push_back(done);
    EXPECT_EQ(total, 22u);
  };
  AuditRequest request = requestFor("chayuan.example", 1);
  request.serviceJobs = 1;
  const AuditResult result = audit(request, observer);
  expectSampleRows(result);
  // The page lane and the three search services' lanes, one worker each.
  EXPECT_LE(threads.size(), 4u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  ASSERT_EQ(progress.size(), 22u);
  // The counts must arrive as 1, 2, 3 up to 22, with none skipped, repeated or out of turn,
  // although several lanes finish partners.
  for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
}

TEST_F(SampleWebAudit, AStopLetsTheWorkersFinishWhatTheyHold) {
  // Atomic because workers raise it while stopRequested reads it. It only grows, so once a stop is
  // requested the answer stays true.
  std::atomic<std::size_t> seen = 0;
  RunObserver observer;
  observer.partnerDone = [&](std::size_t, const PartnerResult&, const RunProgress&) { ++seen; };
  observer.stopRequested = [&] { return seen >= 3; };
  AuditRequest request = requestFor("chayuan.example", 1);
  request.serviceJobs = 1;
  const AuditResult result = audit(request, observer);
  EXPECT_TRUE(result.interrupted);
  // partners holds just the rows that were finished, while partnerCount still tells how many there
  // were to check. The three rows must be the first three of the list, in order.
  ASSERT_EQ(result.partners.size(), 3u);
  EXPECT_EQ(result.partnerCount, 22u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result.partners[static_cast<std::size_t>(i)].link.index, i + 1);
}

TEST_F(SampleWebAudit, HttpOnlyKeepsToGetLinksList) {
  AuditRequest request = requestFor("chayuan.example");
  request.httpOnly = true;
  const AuditResult result = audit(request);
  EXPECT_EQ(result.partnerCount, 20u);
  for (const PartnerResult& partner : result.partners) EXPECT_EQ(partner.link.source, LinkSource::GetLinks);
}

TEST_F(SampleWebAudit, IgnoredHostsAreNotChecked) {
  AuditRequest request = requestFor("chayuan.example");
  request.ignoredHosts = {"SHANSHUI.example", "taoci.example", "nowhere.example"};
  const AuditResult result = audit(request);
  EXPECT_EQ(result.partnerCount, 20u);
  ASSERT_EQ(result.ignored.size(), 2u);
  EXPECT_EQ(result.ignored[0].host, "www.shanshui.example");
  EXPECT_EQ(result.ignored[1].host, "taoci.example");
  for (const PartnerResult& partner : result.partners) {
    EXPECT_NE(partner.link.host, "www.shanshui.example");
    EXPECT_NE(partner.link.host, "taoci.example");
  }
}

TEST_F(SampleWebAudit, AHomePageThatCannotBeFetchedIsToldApart) {
  // taoci.example drops every connection; a host that the sample web does
  // not know answers 404: neither gives a page, so neither has partners.
  const AuditResult unreachable = audit(requestFor("taoci.example"));
  // -1 tells a page that was never read from one that was read and has 0 links.
  EXPECT_EQ(unreachable.linkCount, -1);
  ASSERT_TRUE(unreachable.homePageFailure.has_value());
  EXPECT_EQ(unreachable.homePageFailure->fault, HomePageFault::NoAnswer);
  EXPECT_EQ(unreachable.homePageFailure->requestCause, FailureCause::Reset);
  EXPECT_TRUE(unreachable.partners.empty());

  const AuditResult missing = audit(requestFor("no-such-site.example"));
  ASSERT_TRUE(missing.homePageFailure.has_value());
  EXPECT_EQ(missing.homePageFailure->fault, HomePageFault::HttpStatus);
  EXPECT_EQ(missing.homePageFailure->httpStatus, 404);
  EXPECT_EQ(missing.partnerCount, 0u);
}

}  // namespace
}  // namespace tevrak::audit
