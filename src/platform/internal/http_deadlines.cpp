/*
 * Keeps two time limits on an exchange: that of the current phase, counted from phaseStart_, and
 * the total, counted from construction. The reported events move the phase on and restart its
 * limit, while the total deadline stays put across redirects. earliestLimit picks whichever runs
 * out first, and the wait, the expiry test and the error text build on it. Nothing here locks;
 * only the cancellation flag is atomic, so events and queries belong on one thread.
 */
#include "http_deadlines.h"

#include <algorithm>
#include <string>

namespace tevrak::platform::internal {

using automation::AutomationError;
namespace code = automation::code;

namespace {
std::string milliseconds(std::chrono::milliseconds duration) { return std::to_string(duration.count()) + " ms"; }
}  // namespace

HttpDeadlines::HttpDeadlines(const HttpTimeouts& timeouts, Clock::time_point start)
    : timeouts_(timeouts), phaseStart_(start) {
  // Limits of zero or less mean no limit and add nothing: 0, 5000, 0 and 30000 ms give a total of
  // 35000 ms, and four zeros give no total deadline.
  for (auto limit : {timeouts.resolve, timeouts.connect, timeouts.send, timeouts.receive}) {
    if (limit.count() > 0) total_ += limit;
  }
  if (total_.count() > 0) totalDeadline_ = start + total_;
}

void HttpDeadlines::beginRequest(Clock::time_point now) {
  phase_ = HttpPhase::Resolving;
  phaseStart_ = now;
}

void HttpDeadlines::socketOpened(Clock::time_point now) {
  // Happy eyeballs opens a second socket while the first still connects;
  // only the first one ends the lookup.
  if (phase_ == HttpPhase::Connecting) return;
  phase_ = HttpPhase::Connecting;
  phaseStart_ = now;
}

// A reused connection opens no socket, so the phase may come here straight from Resolving.
void HttpDeadlines::connected(Clock::time_point now) {
  phase_ = HttpPhase::Sending;
  phaseStart_ = now;
}

void HttpDeadlines::requestSent(Clock::time_point now) {
  phase_ = HttpPhase::Receiving;
  phaseStart_ = now;
}

void HttpDeadlines::bytesArrived(Clock::time_point now) {
  // Bytes also arrive before the request is out, as in a TLS handshake, and must not extend those
  // phases. While receiving, the limit measures silence: with 30 s allowed, bytes at 29 s move the
  // deadline to 59 s.
  if (phase_ == HttpPhase::Receiving) phaseStart_ = now;
}

std::chrono::milliseconds HttpDeadlines::phaseLimit() const {
  switch (phase_) {
    case HttpPhase::Resolving:
      return timeouts_.resolve;
    case HttpPhase::Connecting:
      return timeouts_.connect;
    case HttpPhase::Sending:
      return timeouts_.send;
    case HttpPhase::Receiving:
      return timeouts_.receive;
  }
  return {};
}

std::optional<HttpDeadlines::Limit> HttpDeadlines::earliestLimit() const {
  std::optional<Limit> earliest;
  if (const auto limit = phaseLimit(); limit.count() > 0) earliest = Limit{phaseStart_ + limit, false};
  // On a tie the phase is named: it is the more precise account.
  if (totalDeadline_ && (!earliest || *totalDeadline_ < earliest->deadline)) earliest = Limit{*totalDeadline_, true};
  return earliest;
}

std::optional<HttpDeadlines::Clock::time_point> HttpDeadlines::nextDeadline(Clock::time_point now) const {
  constexpr std::chrono::milliseconds kCancellationLook{100};
  std::optional<Clock::time_point> next;
  if (const auto limit = earliestLimit()) next = limit->deadline;
  // A deadline 5 s away is cut to 100 ms, while one 40 ms away stands.
  if (cancelled_ && (!next || *next > now + kCancellationLook)) next = now + kCancellationLook;
  return next;
}

std::optional<AutomationError> HttpDeadlines::expired(Clock::time_point now) const {
  // Tested first, so a cancelled exchange that has also run out of time reports the cancellation.
  if (cancelled_ && cancelled_->load()) {
    return AutomationError::withCode(code::kHttpCancelled, "The request was cancelled: its answer is no longer wanted");
  }
  const auto limit = earliestLimit();
  if (!limit || limit->deadline > now) return std::nullopt;
  return describe(*limit);
}

// Does not look at the clock: the caller already knows that libcurl's timer fired.
AutomationError HttpDeadlines::timeoutError() const {
  if (const auto limit = earliestLimit()) return describe(*limit);
  return AutomationError::withCode(code::kHttpTimeout, "The operation timed out");
}

std::optional<std::chrono::milliseconds> HttpDeadlines::remainingTotal(Clock::time_point now) const {
  if (!totalDeadline_) return std::nullopt;
  // Rounded up and never below 1 ms: 4.2 ms left gives 5, and an overrun gives 1, not zero or a
  // negative duration.
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(*totalDeadline_ - now), std::chrono::milliseconds(1));
}

// Reads the current phase, so the limit must be described before another event changes it.
AutomationError HttpDeadlines::describe(const Limit& limit) const {
  std::string what;
  if (limit.total) {
    what = "the exchange took longer than " + milliseconds(total_) + ", the sum of its time-outs";
  } else {
    const std::string limitText = milliseconds(phaseLimit());
    switch (phase_) {
      case HttpPhase::Resolving:
        what = "resolving the host name took longer than " + limitText;
        break;
      case HttpPhase::Connecting:
        what = "connecting to the server took longer than " + limitText;
        break;
      case HttpPhase::Sending:
        what = "sending the request took longer than " + limitText;
        break;
      case HttpPhase::Receiving:
        what = "no data was received for " + limitText;
        break;
    }
  }
  return AutomationError::withCode(code::kHttpTimeout, "The operation timed out: " + what);
}

}  // namespace tevrak::platform::internal
