/*
 * Follows a list from its text to the filter's answer: splitting, picking out the change names,
 * and matching them against the changes of an audit.
 */
#include "history/change_filter.h"

#include <gtest/gtest.h>

namespace tevrak::history {
namespace {

TEST(ChangeFilterTest, TakesTheChangeNamesOfAList) {
  // Covers a leading space, a space before a comma and an empty entry between two commas. The
  // verdict names survive the split and are dropped only by of().
  const auto names = ChangeFilter::namesOf(" lost, nofollow,,no-back-link ,gone,unlinked");
  EXPECT_EQ(names, (std::vector<std::string>{"lost", "nofollow", "no-back-link", "gone", "unlinked"}));
  const ChangeFilter filter = ChangeFilter::of(names);
  EXPECT_TRUE(filter.selects(ChangeKind::Lost));
  EXPECT_TRUE(filter.selects(ChangeKind::Nofollow));
  EXPECT_TRUE(filter.selects(ChangeKind::Gone));
  EXPECT_FALSE(filter.selects(ChangeKind::Failed));
  EXPECT_TRUE(ChangeFilter::isChangeName("nofollow"));
  EXPECT_FALSE(ChangeFilter::isChangeName("no-back-link"));
}

TEST(ChangeFilterTest, AnEmptyListSelectsNothing) {
  EXPECT_TRUE(ChangeFilter::namesOf("").empty());
  EXPECT_TRUE(ChangeFilter::namesOf(" , ").empty());
  // A list can hold a name and still give an empty filter, because "unlinked" is a verdict and not
  // a change.
  EXPECT_TRUE(ChangeFilter::of({"unlinked"}).empty());
}

TEST(ChangeFilterTest, MatchesOnlySelectedKinds) {
  const ChangeFilter filter = ChangeFilter::of({"lost", "failed"});
  AuditChanges changes;
  changes.since = AuditReference{1, 0};
  changes.changes.push_back({ChangeKind::New, "a.example", 1, "", "", {}});
  EXPECT_FALSE(filter.matchesAny(changes));
  // The unselected change stays in front, so the match has to look past the first entry.
  changes.changes.push_back({ChangeKind::Failed, "b.example", 2, "", "", {}});
  EXPECT_TRUE(filter.matchesAny(changes));
}

}  // namespace
}  // namespace tevrak::history
