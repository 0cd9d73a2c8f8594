// QueryPacer: spaces the audit's queries to each search service, shared by
// every worker, so that a site with many partners does not get the
// auditor's address blocked by a search engine (users' first cure for
// verification pages and refusals). Off when the interval is zero.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "automation/mutex.h"

namespace tevrak::audit {

class QueryPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit QueryPacer(std::chrono::milliseconds interval) : interval_(interval) {}

  // The time at which a query to service that is asked for at now may go:
  // now, or one interval after the last slot given to that service.
  Clock::time_point reserve(std::string_view service, Clock::time_point now);

  // Waits for this caller's slot.
  void waitTurn(std::string_view service);

 private:
  std::chrono::milliseconds interval_;
  automation::Mutex mutex_;
  std::map<std::string, Clock::time_point, std::less<>> nextSlot_ GUARDED_BY(mutex_);
};

}  // namespace tevrak::audit
