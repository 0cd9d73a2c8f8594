#include "history/change_filter.h"

#include <gtest/gtest.h>

namespace tevrak::history {
namespace {

TEST(ChangeFilterTest, KeepsChangeNamesAndHandsOnTheRest) {
  std::vector<std::string> others;
  const ChangeFilter filter = ChangeFilter::parse(" lost, nofollow,,no-back-link ,gone,unlinked", others);
  EXPECT_TRUE(filter.selects(ChangeKind::Lost));
  EXPECT_TRUE(filter.selects(ChangeKind::Nofollow));
  EXPECT_TRUE(filter.selects(ChangeKind::Gone));
  EXPECT_FALSE(filter.selects(ChangeKind::Failed));
  EXPECT_EQ(others, (std::vector<std::string>{"no-back-link", "unlinked"}));
}

TEST(ChangeFilterTest, EmptyListSelectsNothing) {
  std::vector<std::string> others;
  EXPECT_TRUE(ChangeFilter::parse("", others).empty());
  EXPECT_TRUE(ChangeFilter::parse(" , ", others).empty());
  EXPECT_TRUE(others.empty());
}

TEST(ChangeFilterTest, MatchesOnlySelectedKinds) {
  std::vector<std::string> others;
  const ChangeFilter filter = ChangeFilter::parse("lost,failed", others);
  AuditChanges changes;
  changes.since = AuditReference{1, 0};
  changes.changes.push_back({ChangeKind::New, "a.example", 1, "", "", {}});
  EXPECT_FALSE(filter.matchesAny(changes));
  changes.changes.push_back({ChangeKind::Failed, "b.example", 2, "", "", {}});
  EXPECT_TRUE(filter.matchesAny(changes));
}

}  // namespace
}  // namespace tevrak::history
