/*
 * Tests the chart figures against a real history file in a temporary folder. The helpers build
 * partners and audits in memory, the fixture records them, and the tests read them back through
 * siteSeries, partnerSeries and sites, so the SQL is tested together with the C++ that reads its
 * rows. countOf needs no store and has a table of cases of its own.
 */
#include "history/audit_series.h"

#include <gtest/gtest.h>

#include "history/history_store.h"
#include "testing/temporary_folder.h"

namespace tevrak::history {
namespace {

using testing::TemporaryFolder;

// 24 * 60 * 60 * 1000 milliseconds. Tests add multiples of it to kStart, since the store orders a
// site's audits by their start.
constexpr Milliseconds kDay = 86'400'000;
// 2026-12-11 12:00 UTC.
constexpr Milliseconds kStart = 1'796'990'400'000;

// The verdict decides the other fields, so that they agree with it: no-back-link has no link,
// script-only has a link without an anchor, and nofollow has the rel as well. An empty verdict
// still gives a followed link back; callers that use it set another coverage afterwards.
PartnerRecord partnerOf(const std::string& host, int position, const std::string& verdict) {
  PartnerRecord partner;
  partner.position = position;
  partner.host = host;
  partner.address = "http://" + host + "/";
  partner.verdict = verdict;
  partner.outcome = "page";
  partner.httpStatus = 200;
  partner.backLink = verdict != "no-back-link";
  partner.backLinkAnchor = verdict != "script-only";
  if (verdict == "nofollow") partner.nofollow = "nofollow";
  partner.outboundLinks = 12;
  partner.baidu = "1,234";
  partner.kz = "2026-12-1";
  partner.guge = "not much request";
  // Comes last because it takes back values of an answered page set above. The outbound links, kz
  // and guge stay as they are.
  if (verdict == "failed") {
    partner.outcome = "request-failed";
    partner.httpStatus.reset();
    partner.backLink.reset();
    partner.backLinkAnchor = false;
    partner.baidu = "E";
  }
  return partner;
}

// A partner whose anchor is followed but whose page robots.txt keeps from
// the crawlers: its verdict is nofollow though its rel is not.
PartnerRecord robotsForbid(PartnerRecord partner) {
  partner.nofollow.reset();
  return partner;
}

// The site is the same for each audit built here; a test that needs a second site changes domain
// before recording.
AuditRecord auditOf(Milliseconds started, std::vector<PartnerRecord> partners) {
  AuditRecord audit;
  audit.domain = "chayuan.example";
  audit.started = started;
  audit.ended = started + 5000;
  audit.options = "{}";
  audit.version = "1.0.0";
  audit.partners = std::move(partners);
  return audit;
}

// Finds the count by the stack's name, so the tests don't depend on the order of the verdicts. An
// unknown name fails the test and returns -1, which no expected count equals.
std::int64_t stack(const SiteMoment& moment, const std::string& name) {
  for (std::size_t i = 0; i < kSeriesStacks; ++i) {
    if (name == stackName(i)) return moment.stacks[i];
  }
  ADD_FAILURE() << "no stack " << name;
  return -1;
}

class AuditSeriesTest : public ::testing::Test {
 protected:
  AuditSeriesTest() : store_(HistoryStore::open(folder_.path() / "history.sqlite")) {}

  // Takes a copy because the store writes the new id into the record it is given, and that
  // reference could not bind to the temporaries the tests pass. The 0 is the stored count of
  // changes, which no test here reads.
  void record(AuditRecord audit) { store_.record(audit, 0); }

  // Must stay declared before store_: members are built in this order and destroyed in reverse, so
  // the folder exists when the database opens and outlives its connection.
  TemporaryFolder folder_{"series"};
  HistoryStore store_;
};

TEST_F(AuditSeriesTest, AnEmptyHistoryHasNoAuditsAndNoSites) {
  EXPECT_TRUE(store_.siteSeries("chayuan.example").audits.empty());
  EXPECT_TRUE(store_.partnerSeries("chayuan.example", "guqin.example").points.empty());
  EXPECT_TRUE(store_.sites().empty());
}

TEST_F(AuditSeriesTest, OneAuditCountsItsPartnersByVerdictAndFollowedLinksBack) {
  // Apart from its coverage this partner has a followed link back, so the coverage condition alone
  // keeps it out of followedBack.
  PartnerRecord ignored = partnerOf("ignored.example", 6, "");
  ignored.coverage = Coverage::Ignored;
  // The partner f.example has a followed anchor and no rel, so only the query's condition on the
  // verdict leaves it uncounted.
  record(auditOf(
      kStart, {partnerOf("a.example", 1, "ok"), partnerOf("b.example", 2, "ok"), partnerOf("c.example", 3, "nofollow"),
               partnerOf("d.example", 4, "failed"), partnerOf("e.example", 5, "script-only"),
               robotsForbid(partnerOf("f.example", 7, "nofollow")), ignored}));
  const SiteSeries series = store_.siteSeries("chayuan.example");
  ASSERT_EQ(series.audits.size(), 1u);
  const SiteMoment& moment = series.audits[0];
  EXPECT_EQ(moment.started, kStart);
  EXPECT_EQ(moment.partners, 7);
  EXPECT_EQ(stack(moment, "ok"), 2);
  EXPECT_EQ(stack(moment, "nofollow"), 2);
  EXPECT_EQ(stack(moment, "failed"), 1);
  EXPECT_EQ(stack(moment, "script-only"), 1);
  EXPECT_EQ(stack(moment, "not-checked"), 1);
  EXPECT_EQ(stack(moment, "no-back-link"), 0);
  // The two ok partners; not the nofollow one, nor the one without an anchor.
  EXPECT_EQ(moment.followedBack, 2);
  // As the history's own count has it.
  EXPECT_EQ(moment.followedBack, store_.audits("chayuan.example").back().tally.linkingBack);
}

TEST_F(AuditSeriesTest, KeepsTheLastAuditsOldestFirstAndEachSiteApart) {
  // Day 0 lists one partner and day 4 lists five, so the number of partners tells which audit a
  // moment came from.
  for (int day = 0; day < 5; ++day) {
    std::vector<PartnerRecord> partners;
    for (int i = 0; i <= day; ++i) partners.push_back(partnerOf("p" + std::to_string(i) + ".example", i + 1, "ok"));
    record(auditOf(kStart + day * kDay, partners));
  }
  // Starts after all audits of the first site, so a query that ignored the domain would put it
  // among the last three.
  AuditRecord other = auditOf(kStart + 9 * kDay, {partnerOf("x.example", 1, "failed")});
  other.domain = "other.example";
  record(other);
  record(auditOf(kStart + 5 * kDay, {}));  // an audit whose home page listed no partner

  const SiteSeries last3 = store_.siteSeries("chayuan.example", 3);
  ASSERT_EQ(last3.audits.size(), 3u);
  EXPECT_EQ(last3.audits[0].started, kStart + 3 * kDay);
  EXPECT_EQ(last3.audits[1].partners, 5);
  // The LEFT JOIN gives the audit without partners one row with a count of 0. siteSeries adds the
  // moment before it skips that row, so the audit shows up with zeros instead of missing.
  EXPECT_EQ(last3.audits[2].partners, 0);
  EXPECT_EQ(store_.siteSeries("chayuan.example").audits.size(), 6u);

  const std::vector<SiteListing> sites = store_.sites();
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].domain, "chayuan.example");
  EXPECT_EQ(sites[0].audits, 6);
  EXPECT_EQ(sites[0].latest.started, kStart + 5 * kDay);
  EXPECT_EQ(sites[1].domain, "other.example");
  EXPECT_EQ(sites[1].latest.tally.failed, 1);
}

TEST_F(AuditSeriesTest, APartnersPointsReadItsCountsSnapshotAgeAndFailures) {
  PartnerRecord later = partnerOf("guqin.example", 1, "failed");
  record(auditOf(kStart, {partnerOf("guqin.example", 1, "ok")}));
  record(auditOf(kStart + kDay, {later}));
  // The helper still fills in counts such as "1,234", but pointOf returns before reading them for
  // a partner that was not checked.
  PartnerRecord notReached = partnerOf("guqin.example", 1, "");
  notReached.coverage = Coverage::NotReached;
  record(auditOf(kStart + 2 * kDay, {notReached}));

  const PartnerSeries series = store_.partnerSeries("chayuan.example", "guqin.example");
  ASSERT_EQ(series.points.size(), 3u);
  const PartnerPoint& first = series.points[0];
  EXPECT_TRUE(first.checked);
  EXPECT_FALSE(first.failed);
  EXPECT_EQ(first.baidu, 1234);
  EXPECT_EQ(first.google, std::nullopt);  // refused
  EXPECT_EQ(first.outbound, 12);
  // From 1 to 11 December is ten days. The age uses the audit's local day, and a start at noon UTC
  // is still the 11th in zones from UTC-12 to just short of UTC+12.
  EXPECT_EQ(first.snapshotAgeDays, 10);
  EXPECT_TRUE(series.points[1].failed);
  EXPECT_EQ(series.points[1].baidu, std::nullopt);
  EXPECT_FALSE(series.points[2].checked);
  EXPECT_FALSE(series.points[2].failed);
}

TEST(SearchCountTest, ReadsDigitsOnly) {
  // The lone comma has no digit, so it is no count. The long row of nines is refused at its
  // sixteenth digit, when the value has passed 100'000'000'000'000, well before 64 bits could
  // overflow.
  const struct {
    std::optional<std::string> answer;
    std::optional<std::int64_t> count;
  } cases[] = {{"0", 0},
               {"1234", 1234},
               {"12,345,678", 12345678},
               {"M", std::nullopt},
               {"E", std::nullopt},
               {"not much request", std::nullopt},
               {"", std::nullopt},
               {",", std::nullopt},
               {"-5", std::nullopt},
               {"99999999999999999999999", std::nullopt},
               {std::nullopt, std::nullopt}};
  // The rows share one line of code, so a failure prints the answer to tell which row it was.
  for (const auto& c : cases) EXPECT_EQ(countOf(c.answer), c.count) << c.answer.value_or("(none)");
}

}  // namespace
}  // namespace tevrak::history
