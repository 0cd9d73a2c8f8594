/*
 * Checks the slot arithmetic by handing reserve made-up times, so nothing here sleeps or reads the
 * clock.
 */
#include "audit/query_pacer.h"

#include <gtest/gtest.h>

namespace tevrak::audit {
namespace {

using std::chrono::milliseconds;

TEST(QueryPacerTest, SpacesEachServiceOnItsOwn) {
  QueryPacer pacer(milliseconds(500));
  const QueryPacer::Clock::time_point start{};
  EXPECT_EQ(pacer.reserve("baidu", start), start);
  EXPECT_EQ(pacer.reserve("baidu", start), start + milliseconds(500));
  // The slots at 0 and 500 ms are taken, so a query asked for at 100 ms gets 1000, not 600.
  EXPECT_EQ(pacer.reserve("baidu", start + milliseconds(100)), start + milliseconds(1000));
  EXPECT_EQ(pacer.reserve("google", start + milliseconds(100)), start + milliseconds(100));  // another service
  // A query long after the last slot goes at once.
  EXPECT_EQ(pacer.reserve("baidu", start + milliseconds(5000)), start + milliseconds(5000));
}

TEST(QueryPacerTest, ZeroIntervalNeverWaits) {
  QueryPacer pacer(milliseconds(0));
  // One moment asked for three times: no call may push back the next.
  const QueryPacer::Clock::time_point now{};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pacer.reserve("baidu", now), now);
}

}  // namespace
}  // namespace tevrak::audit
