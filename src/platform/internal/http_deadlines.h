// HttpDeadlines: which phase an exchange is in, and when its time runs out.
// The transfer reports what libcurl did (a socket opened, the connection
// ready, the request written, bytes arrived); this class turns those events
// into deadlines and, once one has passed, into the time-out error that
// names the phase.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "automation/automation_error.h"
#include "platform/http_message.h"

namespace tevrak::platform::internal {

enum class HttpPhase { Resolving, Connecting, Sending, Receiving };

class HttpDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  // The exchange started at `start`; its first request begins resolving.
  HttpDeadlines(const HttpTimeouts& timeouts, Clock::time_point start);

  // Each request of the exchange (the first, and each redirect) begins here.
  void beginRequest(Clock::time_point now);
  // A socket was created for a connection: the name is resolved.
  void socketOpened(Clock::time_point now);
  // The connection (TLS and proxy tunnel included) is ready for the request.
  void connected(Clock::time_point now);
  // The last byte of the request went out.
  void requestSent(Clock::time_point now);
  // Response bytes arrived; restarts the receive limit.
  void bytesArrived(Clock::time_point now);

  // From now on, expired() gives the cancelled error once flag is true,
  // and nextDeadline() is never more than a tenth of a second away, so
  // that a wait notices it soon.
  void watchCancellation(std::shared_ptr<const std::atomic<bool>> flag) { cancelled_ = std::move(flag); }

  HttpPhase phase() const noexcept { return phase_; }
  const HttpTimeouts& timeouts() const noexcept { return timeouts_; }
  // The earliest moment a limit runs out, or the next look at the
  // cancellation; nothing when neither applies.
  std::optional<Clock::time_point> nextDeadline(Clock::time_point now) const;
  // The time-out error once the earliest limit has run out by `now`, or the
  // cancelled error.
  std::optional<automation::AutomationError> expired(Clock::time_point now) const;
  // The error for the limit that runs out first, for when libcurl's own
  // timer (set no earlier than ours) fired.
  automation::AutomationError timeoutError() const;
  // What is left of the whole exchange's limit; nothing when there is none.
  std::optional<std::chrono::milliseconds> remainingTotal(Clock::time_point now) const;

 private:
  struct Limit {
    Clock::time_point deadline;
    bool total;
  };
  std::optional<Limit> earliestLimit() const;
  std::chrono::milliseconds phaseLimit() const;
  automation::AutomationError describe(const Limit& limit) const;

  HttpTimeouts timeouts_;
  std::optional<Clock::time_point> totalDeadline_;
  std::chrono::milliseconds total_{0};
  HttpPhase phase_ = HttpPhase::Resolving;
  Clock::time_point phaseStart_;  // for Receiving: when the last bytes arrived
  std::shared_ptr<const std::atomic<bool>> cancelled_;
};

}  // namespace tevrak::platform::internal
