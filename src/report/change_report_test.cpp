/*
 * Checks the change reports with host names that carry markup and terminal control characters, and
 * checks that labels, cells and summary agree on what counts as a change. hostileChanges supplies
 * a fixed pair of changes, which the first two tests send through the HTML, terminal and JSON
 * forms. The last test walks through kAllChangeKinds and adds a partner that failed in both
 * audits.
 */
#include "report/change_report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "report/change_words.h"

namespace tevrak::report {
namespace {

history::AuditChanges hostileChanges() {
  history::AuditChanges changes;
  // A start of 0 is the epoch, which prints as 1970-01-01 in UTC.
  changes.since = history::AuditReference{3, 0};
  changes.changes.push_back({history::ChangeKind::Lost, "<script>alert(1)</script>.example", 1, "", "", {}});
  // The host holds the escape sequence that clears a screen and the UTF-8 bytes of U+202E. The
  // literal is split after \xae because a hex escape swallows the hex digits that follow, and the
  // e of "example" is one.
  changes.changes.push_back({history::ChangeKind::New,
                             "evil\x1b[2J\xe2\x80\xae"
                             "example",
                             2,
                             "",
                             "",
                             {}});
  return changes;
}

// Host names come from the partners' pages: each form keeps them as text.
TEST(ChangeReportTest, HostsFromTheWebStayText) {
  const history::AuditChanges changes = hostileChanges();
  const std::string html = changesHtml(changes, "chayuan.example");
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;.example lost the link back"), std::string::npos);

  const std::string line = changeSummaryBlock(changes, "chayuan.example");
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(line.find("\xe2\x80\xae"), std::string::npos);  // no right-to-left override
  // Two changes stay under the summary's limit of three, so the line ends with the second clause
  // and not with a count of more.
  EXPECT_TRUE(line.ends_with("is new on the home page\n")) << line;

  // nlohmann reads a list of string-keyed pairs as an object, so "partners" becomes an array of
  // two objects. The second has no change and must still get an empty array.
  nlohmann::json audit = {{"partners", {{{"host", "<script>alert(1)</script>.example"}}, {{"host", "a.example"}}}}};
  addChangesToJson(audit, changes);
  EXPECT_EQ(audit["partners"][0]["changes"], nlohmann::json::array({"lost"}));
  EXPECT_EQ(audit["partners"][1]["changes"], nlohmann::json::array());
  EXPECT_EQ(audit["changes"]["since"]["id"], 3);
  EXPECT_EQ(audit["changes"]["list"][1]["kind"], "new");
  EXPECT_EQ(audit["changes"]["list"][1]["failingSince"], nullptr);
}

TEST(ChangeReportTest, TheNoticeHoldsTheSummaryAndTheList) {
  // Each test case runs in a process of its own, so the zone is ours.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const nlohmann::json notice = changeNotice(hostileChanges(), "chayuan.example");
  EXPECT_EQ(notice["domain"], "chayuan.example");
  EXPECT_TRUE(notice["summary"].get<std::string>().starts_with("2 changes since 1970-01-01: ")) << notice;
  EXPECT_EQ(notice["changes"]["list"].size(), 2u);
  EXPECT_FALSE(notice.contains("partners"));
}

// The labels of the change column are the change names in English; a
// partner that failed in both audits has no label and no clause.
TEST(ChangeLabelsTest, FailingInBothAuditsIsNoChange) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  history::AuditChanges changes;
  changes.since = history::AuditReference{3, 0};
  // Puts a change of each kind on one host, so the comparison of labels and cell at the end covers
  // them all, separators included.
  for (const history::ChangeKind kind : history::kAllChangeKinds) {
    changes.changes.push_back({kind, "p.example", 1, "12", "40", {}});
    // Compares the characters; EXPECT_EQ would compare the two pointers.
    EXPECT_STREQ(changeLabel(kind), history::changeName(kind));
  }
  // The failingSince of one day after the epoch must not show up in the clause.
  changes.changes.push_back({history::ChangeKind::Failed, "dead.example", 2, "", "", 86400000});
  // stillFailing is a list apart from changes.changes, so this partner must stay out of labels,
  // cell and summary.
  changes.stillFailing.push_back({"still.example", 2 * 86400000});
  EXPECT_EQ(changeLabels(changes, {1, "http://still.example/", "", "still.example"}), "");
  EXPECT_EQ(changeCellOf(changes, {1, "", "", "still.example"}), "");
  EXPECT_EQ(changeSentenceText(changes.changes.back()), "dead.example newly failed");
  // The limit of 100 is above the number of changes, so the host cannot be absent merely because
  // the line was cut short.
  EXPECT_EQ(changeSummaryText(changes, "chayuan.example", 100).find("still.example"), std::string::npos);
  EXPECT_EQ(changeLabels(changes, {1, "http://p.example/", "", "p.example"}),
            changeCellOf(changes, {1, "", "", "p.example"}));
}

}  // namespace
}  // namespace tevrak::report
