/*
 * Checks computeChanges, carryFailingSince and the kind names on small audits built in memory.
 * healthyPartner gives a partner with nothing to report, a test edits the few fields it is about,
 * and auditOf wraps the partners in an audit at a given start. kindsOf reduces the result to its
 * kinds, so an expected list checks their order as well as their presence. The rules for a single
 * partner stand in one table; the tests after it cover matching by host, failing runs, the ledger
 * and the names.
 */
#include "history/audit_changes.h"

#include <gtest/gtest.h>

#include <functional>

namespace tevrak::history {
namespace {

constexpr Milliseconds kDay = 24 * 60 * 60 * 1000;
// 2026-12-11 and 2026-12-18, 08:00 UTC.
constexpr Milliseconds kFirstStart = 20798 * kDay + 8 * 60 * 60 * 1000;
// This is day 20805 and kFirstStart is day 20798. The snapshot dates in the cases are chosen
// against these two days, so moving either start changes which of them are stale.
constexpr Milliseconds kSecondStart = kFirstStart + 7 * kDay;

// A partner that links back with a followed anchor, fresh snapshot.
PartnerRecord healthyPartner(const std::string& host, int position) {
  PartnerRecord partner;
  partner.position = position;
  partner.host = host;
  partner.address = "http://" + host + "/";
  partner.verdict = "ok";
  partner.outcome = "page";
  partner.httpStatus = 200;
  partner.backLink = true;
  partner.backLinkAnchor = true;
  // The table's cases build on these numbers: 40 links put the doubling limit at 80, and index
  // counts of 1000 and 500 change only by more than 500 and 250.
  partner.outboundLinks = 40;
  partner.baidu = "1000";
  // Day 20804, which is stale in neither audit: its age is -6 days at the first and 1 day at the
  // second.
  partner.kz = "2026-12-17";
  partner.guge = "500";
  partner.pr = "E";
  return partner;
}

// With backLink false, a comparison that went on after a failure would report Lost too. The cases
// that expect Failed alone therefore test the early return in comparePartner.
void makeFailed(PartnerRecord& partner) {
  partner.verdict = "failed";
  partner.outcome = "request-failed";
  partner.httpStatus.reset();
  partner.backLink = false;
  partner.outboundLinks.reset();
}

AuditRecord auditOf(Milliseconds started, std::vector<PartnerRecord> partners) {
  AuditRecord audit;
  // Every start but kFirstStart gives id 2, even for the third and later audits of a test.
  // Partners are matched by host and the id is only copied into since, so the repeated id has no
  // effect on the changes.
  audit.id = started == kFirstStart ? 1 : 2;
  audit.domain = "chayuan.example";
  audit.started = started;
  audit.ended = started + 1000;
  audit.partners = std::move(partners);
  return audit;
}

std::vector<ChangeKind> kindsOf(const AuditChanges& changes) {
  std::vector<ChangeKind> kinds;
  for (const PartnerChange& change : changes.changes) kinds.push_back(change.kind);
  return kinds;
}

using Edit = std::function<void(PartnerRecord&)>;

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup in the namespace of ChangeKind. It
// must stand outside the unnamed namespace, which that lookup doesn't search; with it a failed
// expectation shows names instead of raw values.
void PrintTo(ChangeKind kind, std::ostream* out) { *out << changeName(kind); }

namespace {

TEST(AuditChangesTest, OnePartnerBetweenTwoAudits) {
  // The two edits apply to the partner in the earlier and in the later audit. expected follows the
  // order in which comparePartner adds its changes.
  struct Case {
    const char* name;
    Edit before;
    Edit after;
    std::vector<ChangeKind> expected;
  };
  auto nothing = [](PartnerRecord&) {};
  auto nofollow = [](PartnerRecord& partner) {
    partner.nofollow = "nofollow";
    partner.verdict = "nofollow";
  };
  auto noBackLink = [](PartnerRecord& partner) {
    partner.backLink = false;
    partner.verdict = "no-back-link";
  };
  // Several cases lie on either side of a limit. A Baidu count of 1501 differs from 1000 by 501,
  // and 1002 > 1000 is a change, while 500 gives exactly 1000 and is none. A snapshot of 2026-12-3
  // is 15 days old at the second audit; one of 2026-12-11 is exactly 7 and not yet stale.
  const std::vector<Case> cases = {
      {"the same", nothing, nothing, {}},
      {"the link back lost", nothing, noBackLink, {ChangeKind::Lost}},
      {"the link back regained", noBackLink, nothing, {ChangeKind::Regained}},
      {"turned nofollow", nothing, nofollow, {ChangeKind::Nofollow}},
      {"followed again", nofollow, nothing, {ChangeKind::Followed}},
      {"nofollow and lost: only lost", nofollow, noBackLink, {ChangeKind::Lost}},
      {"dies: failed, not lost", nothing, makeFailed, {ChangeKind::Failed}},
      {"still dead: no change", makeFailed, makeFailed, {}},
      {"recovers", makeFailed, nothing, {ChangeKind::Recovered}},
      {"a 404 is a failure",
       nothing,
       [](PartnerRecord& partner) {
         // Unlike makeFailed, this leaves the link back and the outbound count in place, so the
         // failure shows in the verdict and status alone.
         partner.verdict = "failed";
         partner.httpStatus = 404;
       },
       {ChangeKind::Failed}},
      {"outbound more than doubled and above 100",
       nothing,
       [](PartnerRecord& partner) { partner.outboundLinks = 120; },
       {ChangeKind::Outbound}},
      {"outbound doubled exactly",
       [](PartnerRecord& partner) { partner.outboundLinks = 60; },
       [](PartnerRecord& partner) { partner.outboundLinks = 120; },
       {}},
      {"outbound tripled but below 100", nothing, [](PartnerRecord& partner) { partner.outboundLinks = 99; }, {}},
      {"Baidu count fell by more than half",
       nothing,
       [](PartnerRecord& partner) { partner.baidu = "499"; },
       {ChangeKind::Baidu}},
      {"Baidu count fell by half exactly", nothing, [](PartnerRecord& partner) { partner.baidu = "500"; }, {}},
      {"Baidu count rose by more than half",
       nothing,
       [](PartnerRecord& partner) { partner.baidu = "1501"; },
       {ChangeKind::Baidu}},
      {"Baidu count from none to some",
       [](PartnerRecord& partner) { partner.baidu = "0"; },
       [](PartnerRecord& partner) { partner.baidu = "3"; },
       {ChangeKind::Baidu}},
      {"Baidu answer not a count", nothing, [](PartnerRecord& partner) { partner.baidu = "E"; }, {}},
      {"Google count fell", nothing, [](PartnerRecord& partner) { partner.guge = "10"; }, {ChangeKind::Google}},
      {"Google refuses: no count", nothing, [](PartnerRecord& partner) { partner.guge = "not much request"; }, {}},
      {"snapshot became stale", nothing, [](PartnerRecord& partner) { partner.kz = "2026-12-3"; }, {ChangeKind::Stale}},
      {"snapshot seven days old is not stale", nothing, [](PartnerRecord& partner) { partner.kz = "2026-12-11"; }, {}},
      {"snapshot stale before too",
       [](PartnerRecord& partner) { partner.kz = "2026-11-1"; },
       [](PartnerRecord& partner) { partner.kz = "2026-11-1"; },
       {}},
      {"Baidu has no snapshot", nothing, [](PartnerRecord& partner) { partner.kz = "1970-01-01"; }, {}},
      {"snapshot answer not a date", nothing, [](PartnerRecord& partner) { partner.kz = "2026-13-40"; }, {}},
      {"several at once",
       nothing,
       [](PartnerRecord& partner) {
         // A mark other than "nofollow" gives the same kind of change, since comparePartner looks
         // only at whether there is one.
         partner.nofollow = "sponsored";
         partner.verdict = "nofollow";
         partner.outboundLinks = 300;
         // 500 to 5000 differs by 4500, and 9000 > 500. Baidu's count and date are untouched, so
         // the expected list has no entry for them.
         partner.guge = "5000";
       },
       {ChangeKind::Nofollow, ChangeKind::Outbound, ChangeKind::Google}},
  };
  for (const Case& testCase : cases) {
    // Both sides start equal in each case, so a reported change can come only from the edits or
    // from the week between the audits.
    PartnerRecord before = healthyPartner("guqin.example", 1);
    PartnerRecord after = healthyPartner("guqin.example", 1);
    testCase.before(before);
    testCase.after(after);
    const AuditRecord first = auditOf(kFirstStart, {before});
    const AuditRecord second = auditOf(kSecondStart, {after});
    EXPECT_EQ(kindsOf(computeChanges(&first, second)), testCase.expected) << testCase.name;
  }
}

TEST(AuditChangesTest, PartnersNewAndGoneFromTheHomePage) {
  const AuditRecord first = auditOf(kFirstStart, {healthyPartner("a.example", 1), healthyPartner("b.example", 2)});
  // a.example moves from first to second place and yields nothing, since positions aren't
  // compared. New comes before Gone because the newer audit is walked first.
  const AuditRecord second = auditOf(kSecondStart, {healthyPartner("c.example", 1), healthyPartner("a.example", 2)});
  const AuditChanges changes = computeChanges(&first, second);
  ASSERT_EQ(kindsOf(changes), (std::vector{ChangeKind::New, ChangeKind::Gone}));
  EXPECT_EQ(changes.changes[0].host, "c.example");
  EXPECT_EQ(changes.changes[0].position, 1);
  EXPECT_EQ(changes.changes[1].host, "b.example");
  EXPECT_EQ(changes.changes[1].position, 2);
  ASSERT_TRUE(changes.since);
  EXPECT_EQ(changes.since->id, 1);
  EXPECT_EQ(changes.since->started, kFirstStart);
}

TEST(AuditChangesTest, PartnersNotCheckedInBothAreOnlyMatchedByHost) {
  PartnerRecord ignored = healthyPartner("a.example", 1);
  // If the earlier side counted as checked, a.example would be reported as Lost and b.example as
  // Failed. Their hosts still match, so they are neither New nor Gone.
  ignored.coverage = Coverage::Ignored;
  PartnerRecord notReached = healthyPartner("b.example", 2);
  notReached.coverage = Coverage::NotReached;
  PartnerRecord lost = healthyPartner("a.example", 1);
  lost.backLink = false;
  PartnerRecord dead = healthyPartner("b.example", 2);
  makeFailed(dead);
  const AuditRecord first = auditOf(kFirstStart, {ignored, notReached});
  const AuditRecord second = auditOf(kSecondStart, {lost, dead});
  EXPECT_TRUE(computeChanges(&first, second).changes.empty());
}

TEST(AuditChangesTest, TheFirstAuditHasNothingToCompare) {
  // This partner would be reported as New if a missing earlier audit were treated as an empty one.
  const AuditRecord only = auditOf(kFirstStart, {healthyPartner("a.example", 1)});
  const AuditChanges changes = computeChanges(nullptr, only);
  EXPECT_FALSE(changes.since);
  EXPECT_TRUE(changes.changes.empty());
}

TEST(AuditChangesTest, AFailingRunKeepsTheAuditAtWhichItBegan) {
  PartnerRecord dead = healthyPartner("taoci.example", 1);
  makeFailed(dead);
  AuditRecord first = auditOf(kFirstStart, {healthyPartner("taoci.example", 1)});
  AuditRecord second = auditOf(kSecondStart, {dead});
  AuditRecord third = auditOf(kSecondStart + 7 * kDay, {dead});
  // The order matters, oldest first: each call reads the failingSince that the call before it has
  // set. The records hold copies of dead, which has no failingSince itself, so the times checked
  // below come from these calls.
  carryFailingSince(nullptr, first);
  carryFailingSince(&first, second);
  carryFailingSince(&second, third);
  EXPECT_FALSE(first.partners[0].failingSince);
  EXPECT_EQ(second.partners[0].failingSince, kSecondStart);
  // Taken over from the second audit; the third one's own start is seven days later.
  EXPECT_EQ(third.partners[0].failingSince, kSecondStart);
  // Still dead is no change, but it says since when.
  const AuditChanges still = computeChanges(&second, third);
  EXPECT_TRUE(still.changes.empty());
  EXPECT_EQ(still.failingSinceOf("taoci.example"), kSecondStart);
  EXPECT_FALSE(still.failingSinceOf("other.example"));
  // Compared over the gap, the change says since when it is dead.
  const AuditChanges changes = computeChanges(&first, third);
  ASSERT_EQ(kindsOf(changes), std::vector{ChangeKind::Failed});
  // The time is read from the third record, so it is right although the second audit takes no part
  // in this comparison.
  EXPECT_EQ(changes.changes[0].failingSince, kSecondStart);
  // After a recovery a new run begins.
  AuditRecord fourth = auditOf(kSecondStart + 14 * kDay, {healthyPartner("taoci.example", 1)});
  AuditRecord fifth = auditOf(kSecondStart + 21 * kDay, {dead});
  // The fourth audit's partner is healthy and gets no failingSince, so the fifth finds no run to
  // continue and takes its own start.
  carryFailingSince(&third, fourth);
  carryFailingSince(&fourth, fifth);
  EXPECT_EQ(fifth.partners[0].failingSince, kSecondStart + 21 * kDay);
}

TEST(AuditChangesTest, LedgerFindingsAreChangesWhenNewSinceAnAuditWithALedger) {
  PartnerRecord kept = healthyPartner("guqin.example", 1);
  PartnerRecord stray = healthyPartner("stray.example", 2);
  stray.ledgerFindings = {"not-in-ledger"};
  AuditRecord before = auditOf(kFirstStart, {kept, stray});
  before.ledgerDropped = std::vector<std::string>{"old.example"};
  // before already holds its own copy of kept, so these findings belong to the later audit alone.
  kept.ledgerFindings = {"anchor-changed", "not-on-agreed-page"};
  AuditRecord after = auditOf(kSecondStart, {kept, stray});
  after.ledgerDropped = std::vector<std::string>{"old.example", "gone.example"};
  const AuditChanges changes = computeChanges(&before, after);
  // The stray partner and old.example were findings before: no change.
  EXPECT_EQ(kindsOf(changes),
            (std::vector<ChangeKind>{ChangeKind::AnchorChanged, ChangeKind::NotOnAgreedPage, ChangeKind::WeDropped}));
  EXPECT_EQ(changes.changes.back().host, "gone.example");
  // An earlier audit without a ledger tells nothing of the ledger.
  before.ledgerDropped.reset();
  // after still has its findings and dropped sites, but neither is compared now.
  EXPECT_TRUE(computeChanges(&before, after).changes.empty());
}

TEST(AuditChangesTest, ChangeNamesRoundTrip) {
  // A kind without a row in the name table would print as "new" and come back as New, so the round
  // trip would fail for it.
  for (const ChangeKind kind : kAllChangeKinds) EXPECT_EQ(changeKindNamed(changeName(kind)), kind) << changeName(kind);
  // Names match only in their exact case, and a verdict such as "no-back-link" is not the name of
  // a kind.
  EXPECT_FALSE(changeKindNamed("Lost"));
  EXPECT_FALSE(changeKindNamed("no-back-link"));
}

}  // namespace
}  // namespace tevrak::history
