/*
 * Drives runAudit end to end against a web served by this same process and compares what comes
 * back with a table of expected rows. The fixture sets the sample server as the HTTP proxy; each
 * test then builds a request, runs it and reads the result, and some also read the observer's
 * calls or the application store. The full table is checked with the default jobs and again with a
 * single worker, while the other tests cover a stop, ignored hosts and home pages without
 * partners.
 */
#include "audit/audit_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "localweb/sample_web_server.h"

namespace tevrak::audit {

using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using localweb::useHttpProxy;
using localweb::useServiceHosts;
namespace {

// The table is found through TEVRAK_SOURCE_DIR, which has to be set in the environment of the test
// process.
std::filesystem::path sampleWebTable() {
  return std::filesystem::path(std::getenv("TEVRAK_SOURCE_DIR")) / "sampleweb" / "routes.txt";
}

// The bundled sample web, served for this process as the demo serves it.
class SampleWebAudit : public ::testing::Test {
 protected:
  // The server is built before the body runs, because its origin is what the proxy setting needs.
  SampleWebAudit() : server_(SampleWebRoutes::load(sampleWebTable())) {
    useHttpProxy(server_.origin());
    useServiceHosts("baidu.sample.test", "google.sample.test", "prcode.sample.test");
  }

  AuditResult audit(AuditRequest request, const AuditObserver& observer = {}) {
    return runAudit(application_, request, observer);
  }

  static AuditRequest requestFor(const char* domain, unsigned jobs = kDefaultJobs) {
    AuditRequest request;
    request.domain = domain;
    request.jobs = jobs;
    return request;
  }

  // Declared before application_, so the server is still there while the application is destroyed.
  SampleWebServer server_;
  host::WebApplication application_;
};

// An empty optional means that the audit must leave the field empty, which is not the same as
// false or 0. The dropped connection of taoci.example has no status and no link count, yet
// backLink is false, because the verdict is then taken on the failed-fetch text. The undecodable
// page of shici.example keeps status 200 but has no backLink at all.
struct ExpectedRow {
  int index;
  const char* host;
  const char* anchorText;
  PartnerVerdict verdict;
  // Comes from testing the whole page text, not the anchors, so lvcha.example is true here and
  // still Unlinked.
  std::optional<bool> backLink;
  std::optional<std::string> nofollow;
  // Set only when there was page text to scan: the 404 page of yuanyi.example gives 0, a failed
  // request gives nothing.
  std::optional<std::size_t> outbound;
  std::optional<int> status;
  // The metrics are compared as text, since an answer may be "M" or "not much request"; a metric
  // that failed is empty and matches no string, not even "0".
  const char* baidu;
  const char* kz;
  const char* guge;
};

// What sampleweb/ holds, partner by partner (see sampleweb/README.md).
const ExpectedRow kSampleRows[] = {
    {1, "www.shanshui.example", "山水旅游网", PartnerVerdict::Ok, true, {}, 6, 200, "12300", "2024-5-18", "8420"},
    {2, "meishi.example", "美食天下", PartnerVerdict::Ok, true, {}, 3, 200, "89", "2024-6-2", "75"},
    {3, "www.huaniao.example", "", PartnerVerdict::Nofollow, true, "nofollow", 3, 200, "0", "1970-01-01", "0"},
    {4, "shufa.example", "书法之家", PartnerVerdict::Nofollow, true, "sponsored", 2, 200, "0", "1970-01-01", "0"},
    {5, "guqin.example", "古琴社", PartnerVerdict::NoBackLink, false, {}, 3, 200, "0", "1970-01-01", "0"},
    {6, "yuanyi.example", "园艺世界", PartnerVerdict::Failed, false, {}, 0, 404, "0", "1970-01-01", "0"},
    {7, "taoci.example", "陶瓷网", PartnerVerdict::Failed, false, {}, {}, {}, "0", "1970-01-01", "0"},
    {8, "manshenghuo.example", "慢生活", PartnerVerdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
    {9, "fengzheng.example", "风筝之乡", PartnerVerdict::Nofollow, true, "meta robots", 3, 200, "1024", "2024-06-01",
     "0"},
    {10, "jianzhi.example", "剪纸艺术", PartnerVerdict::Ok, true, {}, 120, 200, "56000", "2023-12-30",
     "not much request"},
    {11, "weiqi.example", "围棋天地", PartnerVerdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
    {12, "jingju.example", "京剧票友", PartnerVerdict::Nofollow, true, "ugc nofollow", 2, 200, "M", "1970-01-01", "0"},
    {13, "wushu.example", "武术网", PartnerVerdict::Failed, false, {}, 0, 403, "0", "1970-01-01", "0"},
    {14, "zhongyi.example", "中医养生", PartnerVerdict::NoBackLink, false, {}, 2, 200, "0", "1970-01-01", "0"},
    {15, "shici.example", "诗词吧", PartnerVerdict::Failed, {}, {}, {}, 200, "0", "1970-01-01", "0"},
    {16, "lvcha.example", "绿茶人家", PartnerVerdict::Unlinked, true, {}, 1, 200, "0", "1970-01-01", "0"},
    {17, "minyue.example", "民乐在线", PartnerVerdict::Ok, true, {}, 3, 200, "0", "1970-01-01", "0"},
    {18, "ciqi.example", "瓷器收藏", PartnerVerdict::Ok, true, {}, 2, 200, "0", "1970-01-01", "0"},
};

void expectSampleRows(const AuditResult& result) {
  // Stops this helper before a short result is indexed out of range; the calling test itself goes
  // on.
  ASSERT_EQ(result.partners.size(), std::size(kSampleRows));
  for (std::size_t i = 0; i < std::size(kSampleRows); ++i) {
    const ExpectedRow& expected = kSampleRows[i];
    const PartnerResult& row = result.partners[i];
    SCOPED_TRACE(expected.host);
    EXPECT_EQ(row.link.index, expected.index);
    EXPECT_EQ(row.link.host, expected.host);
    EXPECT_EQ(row.link.anchorText, expected.anchorText);
    EXPECT_EQ(verdictOf(row), expected.verdict);
    EXPECT_EQ(row.backLink, expected.backLink);
    EXPECT_EQ(row.nofollow, expected.nofollow);
    EXPECT_EQ(row.outboundLinks, expected.outbound);
    EXPECT_EQ(row.fetch.httpStatus, expected.status);
    EXPECT_EQ(row.baidu, expected.baidu);
    EXPECT_EQ(row.kz, expected.kz);
    EXPECT_EQ(row.guge, expected.guge);
    // Row 1 must hold the pr6 badge and the others pr4. A missing answer becomes "", in which
    // nothing is found, so it fails too.
    EXPECT_EQ(row.pr.value_or("").find(expected.index == 1 ? "badge/pr6.html" : "badge/pr4.html") != std::string::npos,
              true);
  }
}

TEST_F(SampleWebAudit, EveryPartnerRowByRow) {
  const AuditResult result = audit(requestFor("chayuan.example"));
  EXPECT_EQ(result.linkCount, 18);
  EXPECT_EQ(result.groupCounter, 2);
  EXPECT_FALSE(result.interrupted);
  EXPECT_FALSE(result.homePageFailure.has_value());
  expectSampleRows(result);
  const AuditSummary summary = summarize(result);
  EXPECT_EQ(summary.partners, 18u);
  // The counts overlap: the 4 nofollow partners are among the 12 linking back, and with 4 failed
  // and 2 without a back link that makes 18.
  EXPECT_EQ(summary.linkingBack, 12u);
  EXPECT_EQ(summary.nofollow, 4u);
  EXPECT_EQ(summary.failed, 4u);
  // The snapshot retry of meishi.example set the shared variable and put it back.
  automation::Variant flag;
  automation::check(application_.application()->getValue("bdkzurl", &flag));
  // The kind is checked as well as the value, so a zero put back as another type would fail.
  EXPECT_EQ(flag.kind(), automation::VariantKind::Int16);
  EXPECT_EQ(flag.asInt16(), 0);
}

TEST_F(SampleWebAudit, OneWorkerFindsTheSameAndEachWorkerKeepsToItsThread) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<std::size_t> progress;
  AuditObserver observer;
  observer.partnerDone = [&](const PartnerResult&, std::size_t done, std::size_t total) {
    const std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    progress.push_back(done);
    EXPECT_EQ(total, 18u);
  };
  const AuditResult result = audit(requestFor("chayuan.example", 1), observer);
  // The same table must hold here, so the rows' order and content may not depend on how many
  // workers share the calls.
  expectSampleRows(result);
  EXPECT_EQ(threads.size(), 1u);
  // Even a single worker runs on a thread other than the caller's.
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  ASSERT_EQ(progress.size(), 18u);
  // The done count must go 1, 2, up to 18, with no step skipped or repeated.
  for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
}

TEST_F(SampleWebAudit, AStopLetsTheWorkersFinishWhatTheyHold) {
  // A plain counter is enough with one worker; with more, stopRequested could read it on one
  // thread while partnerDone changes it on another.
  std::size_t seen = 0;
  AuditObserver observer;
  observer.partnerDone = [&](const PartnerResult&, std::size_t, std::size_t) { ++seen; };
  observer.stopRequested = [&] { return seen >= 3; };
  const AuditResult result = audit(requestFor("chayuan.example", 1), observer);
  EXPECT_TRUE(result.interrupted);
  // The third report makes the next poll answer true, and the only worker then holds no other
  // partner, so exactly three rows come back.
  ASSERT_EQ(result.partners.size(), 3u);
  // Still the full number of partners, so an interrupted result shows how many were left out.
  EXPECT_EQ(result.partnerCount, 18u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result.partners[static_cast<std::size_t>(i)].link.index, i + 1);
}

TEST_F(SampleWebAudit, IgnoredHostsAreNotChecked) {
  AuditRequest request = requestFor("chayuan.example");
  request.ignoredHosts = {"SHANSHUI.example", "taoci.example", "nowhere.example"};
  const AuditResult result = audit(request);
  EXPECT_EQ(result.partnerCount, 16u);
  ASSERT_EQ(result.ignored.size(), 2u);
  // The list names the partner's own host, not the entry that matched it.
  EXPECT_EQ(result.ignored[0].host, "www.shanshui.example");
  EXPECT_EQ(result.ignored[1].host, "taoci.example");
  for (const PartnerResult& partner : result.partners) {
    EXPECT_NE(partner.link.host, "www.shanshui.example");
    EXPECT_NE(partner.link.host, "taoci.example");
  }
}

TEST_F(SampleWebAudit, AHomePageThatCannotBeFetchedIsToldApart) {
  // taoci.example drops every connection; a host that the sample web does
  // not know answers 404 with a page that holds no link.
  const AuditResult unreachable = audit(requestFor("taoci.example"));
  // linkCount is -1 in both cases, so only homePageFailure tells an unreachable home page from one
  // without links.
  EXPECT_EQ(unreachable.linkCount, -1);
  EXPECT_TRUE(unreachable.homePageFailure.has_value());
  EXPECT_TRUE(unreachable.partners.empty());

  const AuditResult withoutLinks = audit(requestFor("no-such-site.example"));
  EXPECT_EQ(withoutLinks.linkCount, -1);
  EXPECT_FALSE(withoutLinks.homePageFailure.has_value());
  EXPECT_EQ(withoutLinks.partnerCount, 0u);
}

}  // namespace
}  // namespace tevrak::audit
