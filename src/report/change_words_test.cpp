/*
 * Pins the English wording of the changes, and the date formats it depends on, to exact strings.
 * The fixture sets the zone to UTC because the dates are local. One test then switches the zone
 * itself, one runs a table of changes through changeSentenceText, and one fills a single
 * AuditChanges step by step and rereads the summary along the way.
 */
#include "report/change_words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "report/change_report.h"
#include "report/report_dates.h"

namespace tevrak::report {

using history::AuditChanges;
using history::AuditReference;
using history::ChangeKind;
using history::Milliseconds;
using history::PartnerChange;
namespace {

// In milliseconds: 86400000.
constexpr Milliseconds kDay = 24 * 60 * 60 * 1000;
// Day 20798 after 1970-01-01 is 2026-12-11, and the rest adds 14:03. The product is about 1.8e12,
// too large for a 32-bit int, so it relies on kDay having the type Milliseconds.
constexpr Milliseconds kDecember11 = 20798 * kDay + 14 * 60 * 60 * 1000 + 3 * 60 * 1000;

// GoogleTest builds a new fixture for each test, so UTC is set again even after a test that
// changed the zone in the same process.
class ChangeWordsTest : public ::testing::Test {
 protected:
  // Each test case runs in a process of its own, so the zone is ours.
  ChangeWordsTest() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(ChangeWordsTest, DatesAreLocal) {
  EXPECT_EQ(dateOf(kDecember11), "2026-12-11");
  EXPECT_EQ(dateTimeOf(kDecember11), "2026-12-11 14:03");
  EXPECT_EQ(isoTimeOf(kDecember11), "2026-12-11T14:03:00Z");
  ::setenv("TZ", "Asia/Shanghai", 1);
  ::tzset();
  // Ten hours after 14:03 is 00:03 UTC on the 12th, which Shanghai, eight hours ahead, shows as
  // 08:03.
  EXPECT_EQ(dateTimeOf(kDecember11 + 10 * 60 * 60 * 1000), "2026-12-12 08:03");
}

TEST_F(ChangeWordsTest, EachKindHasItsSentence) {
  struct Case {
    PartnerChange change;
    const char* expected;
  };
  // before and after are filled where a kind has them, though a clause may leave them out:
  // Nofollow shows after alone, and Failed shows neither its states nor its failingSince. The
  // Stale date 2026-12-1 has to come through without a leading zero.
  const Case cases[] = {
      {{ChangeKind::New, "a.example", 1, "", "", {}}, "a.example is new on the home page"},
      {{ChangeKind::Gone, "a.example", 1, "", "", {}}, "a.example is gone from the home page"},
      {{ChangeKind::Lost, "guqin.example", 1, "", "", {}}, "guqin.example lost the link back"},
      {{ChangeKind::Regained, "a.example", 1, "", "", {}}, "a.example links back again"},
      {{ChangeKind::Nofollow, "a.example", 1, "follow", "sponsored", {}}, "a.example turned sponsored"},
      {{ChangeKind::Followed, "a.example", 1, "nofollow", "follow", {}}, "a.example is followed again"},
      {{ChangeKind::Failed, "taoci.example", 1, "ok", "failed", kDecember11}, "taoci.example newly failed"},
      {{ChangeKind::Recovered, "a.example", 1, "failed", "ok", {}}, "a.example answers again"},
      {{ChangeKind::Outbound, "a.example", 1, "40", "250", {}}, "a.example's outbound links jumped from 40 to 250"},
      {{ChangeKind::Baidu, "a.example", 1, "1200", "300", {}}, "a.example's Baidu count went from 1200 to 300"},
      {{ChangeKind::Google, "a.example", 1, "10", "90", {}}, "a.example's Google count went from 10 to 90"},
      {{ChangeKind::Stale, "a.example", 1, "2026-12-10", "2026-12-1", {}},
       "a.example's Baidu snapshot is older than seven days (2026-12-1)"},
  };
  for (const Case& testCase : cases) EXPECT_EQ(changeSentenceText(testCase.change), testCase.expected);
}

TEST_F(ChangeWordsTest, SummaryAndCell) {
  AuditChanges changes;
  // A fresh AuditChanges has no since, which reads as a first audit. Setting since alone, below,
  // turns the same empty list into "no changes".
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 100), "the first audit of chayuan.example in the history");
  changes.since = AuditReference{4, kDecember11};
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 100), "no changes since 2026-12-11");
  changes.changes.push_back({ChangeKind::Lost, "guqin.example", 5, "", "", {}});
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 100),
            "1 change since 2026-12-11: guqin.example lost the link back");
  // On the same host as the Lost change, so the summary carries two clauses for it and its cell
  // joins two names.
  changes.changes.push_back({ChangeKind::Baidu, "guqin.example", 5, "1000", "10", {}});
  changes.changes.push_back({ChangeKind::New, "chaju.example", 19, "", "", {}});
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 100),
            "3 changes since 2026-12-11: guqin.example lost the link back; guqin.example's Baidu count went from "
            "1000 to 10; chaju.example is new on the home page");
  // The headline still counts all three changes when the limit is 1; the rest is 3 - 1 = 2.
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 1),
            "3 changes since 2026-12-11: guqin.example lost the link back; and 2 more");
  // The cell is found through the link's host, so the empty strings beside it do not matter.
  EXPECT_EQ(changeCellOf(changes, {1, "", "", "guqin.example"}), "lost, baidu");
  EXPECT_EQ(changeCellOf(changes, {1, "", "", "nobody.example"}), "");
}

}  // namespace
}  // namespace tevrak::report
