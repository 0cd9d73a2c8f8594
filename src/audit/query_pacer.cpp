/*
 * Gives each service its own row of time slots: the slot is booked under the lock, but the sleep
 * happens after its release, so waiting callers don't hold up others.
 */
#include "audit/query_pacer.h"

#include <thread>

namespace tevrak::audit {

QueryPacer::Clock::time_point QueryPacer::reserve(std::string_view service, Clock::time_point now) {
  if (interval_.count() <= 0) return now;
  automation::MutexLock lock(mutex_);
  auto found = nextSlot_.find(service);
  if (found == nextSlot_.end()) found = nextSlot_.emplace(std::string(service), now).first;
  // After a pause the slot is now, so unused slots don't add up to a burst. With 100 ms, three
  // calls at 0 get 0, 100 and 200.
  Clock::time_point slot = std::max(now, found->second);
  found->second = slot + interval_;
  return slot;
}

void QueryPacer::waitTurn(std::string_view service) {
  Clock::time_point slot = reserve(service, Clock::now());
  std::this_thread::sleep_until(slot);
}

}  // namespace tevrak::audit
