/*
 * Exercises the session store through its public calls. Each test builds its own store, so no
 * session carries over, and passes a time-out or capacity where it needs one, so nothing sleeps or
 * fills a large store.
 */
#include "web/script/session_store.h"

#include <gtest/gtest.h>

#include <set>

namespace tevrak::web::script {
namespace {

using automation::Variant;

TEST(SessionStore, FindsASessionByItsIdAndForgetsAnAbandonedOne) {
  SessionStore store;
  auto session = store.create();
  session->setValue("Name", Variant("茶"));
  auto found = store.find(session->id());
  ASSERT_EQ(found, session);
  EXPECT_EQ(found->value("NAME").asString(), "茶");
  EXPECT_TRUE(found->value("other").isEmpty());
  store.abandon(session->id());
  EXPECT_EQ(store.find(session->id()), nullptr);
  EXPECT_EQ(store.find("no-such-id"), nullptr);
}

TEST(SessionStore, IdsAreFreshAndLong) {
  SessionStore store;
  std::set<std::string> ids;
  // A set drops repeats, so 100 entries prove that no id came twice.
  for (int i = 0; i < 100; ++i) ids.insert(store.create()->id());
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.begin()->size(), 32u);
}

TEST(SessionStore, AnIdleSessionExpires) {
  // With no idle time allowed, the session must count as expired even if both clock readings are
  // equal.
  SessionStore store(std::chrono::seconds(0));
  auto session = store.create();
  EXPECT_EQ(store.find(session->id()), nullptr);
}

TEST(SessionStore, StaysWithinItsCapacityDroppingTheLeastRecent) {
  SessionStore store(std::chrono::minutes(20), 3);
  auto first = store.create();
  auto second = store.create();
  auto third = store.create();
  // Without this lookup, first would be the oldest and the fourth create() would drop it instead
  // of second.
  ASSERT_NE(store.find(first->id()), nullptr);  // first is now the most recent
  store.create();
  EXPECT_EQ(store.size(), 3u);
  EXPECT_NE(store.find(first->id()), nullptr);
  EXPECT_EQ(store.find(second->id()), nullptr);
}

TEST(SessionStore, RefusesObjects) {
  SessionStore store;
  // The kind alone decides: even an object variant that refers to nothing is refused.
  EXPECT_THROW(store.create()->setValue("x", Variant(automation::Ref<automation::IDispatch>())),
               automation::AutomationError);
}

}  // namespace
}  // namespace tevrak::web::script
