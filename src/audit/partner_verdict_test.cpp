/*
 * Checks the verdict rules, the reading of failure texts and the reading of snapshot dates,
 * without any network. The verdict cases start from one faultless partner, change it, and judge it
 * against a fixed audit day, so the results don't depend on the clock. The failure cases wrap a
 * description in the longer sentence that a fetch reports and check both the cause and the retry
 * decision. The last test covers dates at their edges and the round trip of verdict names.
 */
#include "audit/partner_verdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace tevrak::audit {
namespace {

using namespace std::chrono;

// The snapshot dates in the tests are chosen relative to this day; moving it changes the expected
// ages and verdicts.
constexpr sys_days kAuditDay = sys_days(year(2026) / December / 18);

// A partner that is fine in every respect: each case below spoils one.
PartnerResult finePartner() {
  PartnerResult partner;
  partner.link = {1, "http://a.example/", "A", "a.example"};
  // The outcome keeps its default, which has to be Page for the untouched partner to come out as
  // Ok.
  partner.fetch.httpStatus = 200;
  partner.backLink = true;
  partner.backLinkAnchor = true;
  // Sits exactly on the default farm limit, so the case with 101 shows that one link more tips the
  // verdict.
  partner.outboundLinks = 100;
  partner.baidu = "12";
  // Seven days before kAuditDay, the oldest age that the default rules still accept.
  partner.kz = "2026-12-11";
  partner.guge = "3";
  return partner;
}

TEST(PartnerVerdictTest, EachRowGetsTheWorstVerdictThatApplies) {
  struct Case {
    const char* what;
    // Edits a fresh copy of the fine partner, so no case sees the changes of another.
    std::function<void(PartnerResult&)> spoil;
    Verdict verdict;
  };
  const Case cases[] = {
      {"fine", [](PartnerResult&) {}, Verdict::Ok},
      {"a snapshot 7 days old is not stale yet", [](PartnerResult& p) { p.kz = "2026-12-11"; }, Verdict::Ok},
      {"no snapshot at all", [](PartnerResult& p) { p.kz = "1970-01-01"; }, Verdict::Ok},
      {"8 days old", [](PartnerResult& p) { p.kz = "2026-12-10"; }, Verdict::StaleSnapshot},
      {"Baidu's verification page", [](PartnerResult& p) { p.baidu = "M"; }, Verdict::SearchRefused},
      {"kz's unreadable page", [](PartnerResult& p) { p.kz = "M"; }, Verdict::SearchRefused},
      {"Google refuses", [](PartnerResult& p) { p.guge = "not much request"; }, Verdict::SearchRefused},
      {"a search fetch failed", [](PartnerResult& p) { p.guge = "E"; }, Verdict::SearchRefused},
      {"a search call raised", [](PartnerResult& p) { p.baidu.reset(); }, Verdict::SearchRefused},
      {"101 outbound links", [](PartnerResult& p) { p.outboundLinks = 101; }, Verdict::LinkFarm},
      {"a farm with a stale snapshot is a farm",
       [](PartnerResult& p) {
         // Two faults at once: 300 links and a snapshot years old. The expected LinkFarm pins the
         // order of the two checks in judgePartner.
         p.outboundLinks = 300;
         p.kz = "2020-1-1";
       },
       Verdict::LinkFarm},
      {"nofollow", [](PartnerResult& p) { p.nofollow = "nofollow"; }, Verdict::Nofollow},
      {"only the text",
       [](PartnerResult& p) {
         // backLink stays true, so the partner gets past the NoBackLink check and mention picks
         // the verdict.
         p.backLinkAnchor = false;
         p.mention = Mention::Text;
       },
       Verdict::TextOnly},
      {"only a script",
       [](PartnerResult& p) {
         p.backLinkAnchor = false;
         p.mention = Mention::Script;
       },
       Verdict::ScriptOnly},
      {"X-Robots-Tag nofollow", [](PartnerResult& p) { p.nofollow = "X-Robots-Tag"; }, Verdict::Nofollow},
      {"no link back", [](PartnerResult& p) { p.backLink = false; }, Verdict::NoBackLink},
      {"no verdict of wl", [](PartnerResult& p) { p.backLink.reset(); }, Verdict::NoBackLink},
      {"404", [](PartnerResult& p) { p.fetch.httpStatus = 404; }, Verdict::Failed},
      {"no answer",
       [](PartnerResult& p) {
         p.fetch.outcome = FetchOutcome::RequestFailed;
         p.fetch.httpStatus.reset();
       },
       Verdict::Failed},
  };
  for (const Case& test : cases) {
    // Names the case in a failure message, since all cases run through the same expectations.
    SCOPED_TRACE(test.what);
    PartnerResult partner = finePartner();
    test.spoil(partner);
    judgePartner(partner, VerdictRules{}, kAuditDay);
    EXPECT_EQ(partner.verdict, test.verdict);
    // A cause must be present for Failed and absent for every other verdict.
    EXPECT_EQ(partner.cause.has_value(), test.verdict == Verdict::Failed);
  }

  // The same 101 links that make a farm under the default rules pass when the limit is raised to
  // 200, which shows that the limit is taken from the rules.
  PartnerResult farm = finePartner();
  farm.outboundLinks = 101;
  judgePartner(farm, VerdictRules{200, 7}, kAuditDay);
  EXPECT_EQ(farm.verdict, Verdict::Ok);  // --farm 200
}

// The request object's own descriptions, as getHTML2 folds them into its
// failure text.
TEST(PartnerVerdictTest, TheCauseOfAFailureAndWhetherToTryAgain) {
  // Puts the description in the middle of a longer text, so the phrases have to be found anywhere
  // in it, not just at its start. The wrapper must contain none of the searched phrases itself, or
  // the "something else" case would no longer give Other.
  const auto failed = [](std::string text) {
    PageFetch fetch;
    fetch.outcome = FetchOutcome::RequestFailed;
    fetch.failure =
        "The data necessary to complete this operation is not yet available (the request failed: " + text + ")";
    return fetch;
  };
  struct Case {
    std::string failure;
    FailureCause cause;
    bool retry;
  };
  // The two time-out rows share a cause but differ in retry: only the one that ran out while
  // connecting is tried again.
  const Case cases[] = {
      {"A connection with the server could not be established: curl_multi_socket_action: Failed to connect",
       FailureCause::Refused, false},
      {"The operation timed out: connecting to the server took longer than 5000 ms", FailureCause::TimeOut, true},
      {"The operation timed out: no data was received for 15000 ms", FailureCause::TimeOut, false},
      {"The connection was reset: curl_multi_socket_action: Recv failure", FailureCause::Reset, true},
      {"The connection with the server was terminated abnormally: x", FailureCause::Reset, true},
      {"The server name or address could not be resolved: x", FailureCause::Dns, false},
      {"A security error occurred: x", FailureCause::Tls, false},
      {"The response body is larger than the limit of 10 bytes (TEVRAK_MAX_BODY)", FailureCause::Oversize, false},
      {"something else", FailureCause::Other, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.failure);
    EXPECT_EQ(failureCauseOf(failed(test.failure)), test.cause);
    EXPECT_EQ(isRetryable(failed(test.failure)), test.retry);
  }
  // Status 200 is in the list to show that the cause depends on the outcome alone, while the retry
  // depends on the status.
  for (int status : {429, 503, 404, 500, 200}) {
    PageFetch answer;
    answer.httpStatus = status;
    EXPECT_EQ(isRetryable(answer), status == 429 || status == 503) << status;
    EXPECT_EQ(failureCauseOf(answer), FailureCause::HttpStatus);
  }
  PageFetch undecodable;
  // No failure text is set: the outcome alone must settle the cause.
  undecodable.outcome = FetchOutcome::Undecodable;
  EXPECT_EQ(failureCauseOf(undecodable), FailureCause::Undecodable);
  EXPECT_FALSE(isRetryable(undecodable));
}

TEST(PartnerVerdictTest, SnapshotReadings) {
  EXPECT_EQ(readSnapshot("1970-01-01").kind, SnapshotReading::Kind::None);
  EXPECT_EQ(readSnapshot("E").kind, SnapshotReading::Kind::NoAnswer);
  EXPECT_EQ(readSnapshot(std::nullopt).kind, SnapshotReading::Kind::NoAnswer);
  // Well formed, but February has no 30th, so it reads as no answer rather than as a neighbouring
  // date.
  EXPECT_EQ(readSnapshot("2024-2-30").kind, SnapshotReading::Kind::NoAnswer);
  EXPECT_EQ(snapshotAgeDays("2026-12-17", kAuditDay), 1);
  // One-digit months are accepted too. 18 January is day 18 of 2026 and 18 December is day 352,
  // hence 334.
  EXPECT_EQ(snapshotAgeDays("2026-1-18", kAuditDay), 334);
  EXPECT_EQ(snapshotAgeDays("2026-12-18x", kAuditDay), std::nullopt);
  // Walks all of kVerdicts, so two verdicts sharing a name would make this fail.
  for (Verdict verdict : kVerdicts) EXPECT_EQ(verdictNamed(verdictName(verdict)), verdict);
  EXPECT_EQ(verdictNamed("unlinked"), std::nullopt);
}

}  // namespace
}  // namespace tevrak::audit
