/*
 * Feeds HttpDeadlines made-up time points counted from a zero start, so limits are checked to the
 * millisecond without any waiting. The events of an exchange are reported through beginRequest,
 * socketOpened, connected, requestSent and bytesArrived, and in between expired and nextDeadline
 * are asked what has run out and when to look again. A phase limit, the sum of the limits and a
 * watched cancellation can each end the exchange.
 */
#include "http_deadlines.h"

#include <gtest/gtest.h>

namespace tevrak::platform::internal {
namespace {

using namespace std::chrono_literals;
using Clock = HttpDeadlines::Clock;

// In order: resolving, connecting, sending, receiving. The values all differ, so a message that
// quotes the wrong limit is noticed.
const HttpTimeouts kTimeouts{100ms, 200ms, 300ms, 400ms};  // the sum is 1000 ms

// Reduces the answer of expired to its description, with "" when nothing has run out. The error
// code is checked here, so the tests compare only the text.
std::string timeoutAt(const HttpDeadlines& deadlines, Clock::time_point now) {
  const auto error = deadlines.expired(now);
  if (!error) return "";
  EXPECT_EQ(error->code(), automation::code::kHttpTimeout);
  return error->description();
}

TEST(HttpDeadlinesTest, EachPhaseRunsOutOnItsOwnLimit) {
  const Clock::time_point start{};
  HttpDeadlines deadlines(kTimeouts, start);
  deadlines.beginRequest(start);
  // A limit is used up at the very moment it is reached: 99 ms is still in time, 100 ms is not.
  EXPECT_EQ(timeoutAt(deadlines, start + 99ms), "");
  EXPECT_EQ(timeoutAt(deadlines, start + 100ms),
            "The operation timed out: resolving the host name took longer than 100 ms");

  deadlines.socketOpened(start + 50ms);
  deadlines.socketOpened(start + 240ms);  // a second address tried: the connect clock keeps running
  // Counted from the first socket, connecting ends at 50 + 200 = 250 ms; counted from the second
  // it would be 440 ms.
  EXPECT_EQ(timeoutAt(deadlines, start + 249ms), "");
  EXPECT_EQ(timeoutAt(deadlines, start + 250ms),
            "The operation timed out: connecting to the server took longer than 200 ms");

  // Sending is counted from the time passed here, so it ends at 100 + 300 = 400 ms.
  deadlines.connected(start + 100ms);
  EXPECT_EQ(timeoutAt(deadlines, start + 400ms),
            "The operation timed out: sending the request took longer than 300 ms");

  deadlines.requestSent(start + 150ms);
  // The wait for data starts when the request is sent, 150 + 400 = 550 ms, and the bytes at 500 ms
  // then move its end to 900 ms.
  EXPECT_EQ(timeoutAt(deadlines, start + 549ms), "");
  deadlines.bytesArrived(start + 500ms);
  EXPECT_EQ(timeoutAt(deadlines, start + 899ms), "");
  EXPECT_EQ(timeoutAt(deadlines, start + 900ms), "The operation timed out: no data was received for 400 ms");
}

TEST(HttpDeadlinesTest, TheWholeExchangeIsBoundedByTheSumEvenWhileBytesKeepComing) {
  const Clock::time_point start{};
  HttpDeadlines deadlines(kTimeouts, start);
  deadlines.beginRequest(start);
  deadlines.socketOpened(start + 10ms);
  deadlines.connected(start + 20ms);
  deadlines.requestSent(start + 30ms);
  // The last bytes, at 900 ms, would extend the receive limit to 1300 ms, so only the total can
  // end the exchange at 1000 ms.
  for (auto at = start + 100ms; at < start + 1000ms; at += 100ms) {
    deadlines.bytesArrived(at);
    EXPECT_EQ(timeoutAt(deadlines, at), "");
  }
  EXPECT_EQ(deadlines.nextDeadline(start), start + 1000ms);
  EXPECT_EQ(timeoutAt(deadlines, start + 1000ms),
            "The operation timed out: the exchange took longer than 1000 ms, the sum of its time-outs");
  // A redirect starts its phases afresh but not the total.
  deadlines.beginRequest(start + 950ms);
  // Resolving begun at 950 ms could last until 1050 ms; the total comes earlier and still decides.
  EXPECT_EQ(deadlines.nextDeadline(start), start + 1000ms);
}

TEST(HttpDeadlinesTest, BytesBeforeTheRequestIsSentDoNotExtendTheSendLimit) {
  const Clock::time_point start{};
  HttpDeadlines deadlines(kTimeouts, start);
  deadlines.beginRequest(start);
  deadlines.connected(start);
  deadlines.bytesArrived(start + 250ms);
  // Sending began at 0 and ends at 300 ms. Had the bytes at 250 ms restarted a clock, nothing
  // would have expired yet.
  EXPECT_NE(timeoutAt(deadlines, start + 300ms).find("sending the request"), std::string::npos);
}

TEST(HttpDeadlinesTest, UnlimitedPhasesAreLeftOutOfTheSum) {
  const Clock::time_point start{};
  // A limit of 0 ms means no limit for that phase, not one that expires at once, so the sum here
  // is 250 ms.
  HttpDeadlines deadlines(HttpTimeouts{0ms, 0ms, 0ms, 250ms}, start);
  deadlines.beginRequest(start);
  EXPECT_EQ(deadlines.nextDeadline(start), start + 250ms);  // only the total applies while resolving
  EXPECT_NE(timeoutAt(deadlines, start + 250ms).find("took longer than 250 ms, the sum"), std::string::npos);

  HttpDeadlines unlimited(HttpTimeouts{0ms, 0ms, 0ms, 0ms}, start);
  unlimited.beginRequest(start);
  // With no limit at all there is no moment to wake up for, hence no deadline.
  EXPECT_EQ(unlimited.nextDeadline(start), std::nullopt);
  EXPECT_EQ(unlimited.expired(start + 24h), std::nullopt);
}

// A watched cancellation is looked at often, whatever the limits, and once
// raised ends the exchange with its own error.
TEST(HttpDeadlinesTest, ACancellationIsSeenWithinATenthOfASecond) {
  const Clock::time_point start{};
  HttpDeadlines deadlines(HttpTimeouts{0ms, 0ms, 0ms, 0ms}, start);
  deadlines.beginRequest(start);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  deadlines.watchCancellation(flag);
  EXPECT_EQ(deadlines.nextDeadline(start), start + 100ms);
  EXPECT_EQ(deadlines.expired(start + 24h), std::nullopt);
  *flag = true;
  // Asked at the start time itself: the raised flag alone produces the error, without any time
  // having passed.
  const auto cancelled = deadlines.expired(start);
  ASSERT_TRUE(cancelled.has_value());
  EXPECT_EQ(cancelled->code(), automation::code::kHttpCancelled);
}

}  // namespace
}  // namespace tevrak::platform::internal
