/*
 * Counts requests against token buckets that are refilled lazily, from the time passed since their
 * last refill, so no timer is needed. A request finds its bucket by client key, tops it up and
 * spends one token, or is told how many seconds to wait. The table and the shared bucket are used
 * under one mutex.
 */
#include "web/rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace tevrak::web {

std::string clientKey(std::string_view address) {
  const std::string text(address);
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char v4[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, v6.s6_addr + 12, v4, sizeof v4);
    return v4;
  }
  // Clearing the low 8 bytes keeps the /64: 2001:db8::1 and 2001:db8::2 both become 2001:db8::/64.
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  char prefix[INET6_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET6, &v6, prefix, sizeof prefix);
  return std::string(prefix) + "/64";
}

RateLimit::RateLimit(unsigned perMinute, std::size_t largestTable)
    : capacity_(perMinute),
      perSecond_(perMinute / 60.0),
      largestTable_(std::max<std::size_t>(largestTable, 1)),
      shared_{capacity_, Clock::now()} {}

void RateLimit::refill(Bucket& bucket, Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
  // A now no later than the last update changes nothing, so threads arriving out of order cannot
  // take tokens away.
  if (seconds > 0) {
    bucket.tokens = std::min(capacity_, bucket.tokens + seconds * perSecond_);
    bucket.updated = now;
  }
}

void RateLimit::dropRefilled(Clock::time_point now) {
  for (auto entry = buckets_.begin(); entry != buckets_.end();) {
    refill(entry->second, now);
    entry = entry->second.tokens >= capacity_ ? buckets_.erase(entry) : std::next(entry);
  }
}

std::optional<std::chrono::seconds> RateLimit::admit(std::string_view clientAddress, Clock::time_point now) {
  // Leaves before the division by perSecond_, which is 0 here.
  if (capacity_ <= 0) return std::nullopt;
  const std::string key = clientKey(clientAddress);
  automation::MutexLock guard(mutex_);
  auto found = buckets_.find(key);
  // At most one sweep a second, so that a crowd of new clients cannot make
  // every request walk the table.
  if (found == buckets_.end() && buckets_.size() >= largestTable_ && now - lastSweep_ >= std::chrono::seconds(1)) {
    lastSweep_ = now;
    dropRefilled(now);
  }
  Bucket* bucket = nullptr;
  if (found != buckets_.end()) {
    bucket = &found->second;
  } else if (buckets_.size() < largestTable_) {
    bucket = &buckets_.emplace(key, Bucket{capacity_, now}).first->second;
  } else {
    bucket = &shared_;
  }
  refill(*bucket, now);
  if (bucket->tokens >= 1) {
    bucket->tokens -= 1;
    return std::nullopt;
  }
  // At 30 a minute perSecond_ is 0.5; with 0.25 tokens left the wait is 0.75 / 0.5 = 1.5, rounded
  // up to 2 seconds.
  const double wait = (1 - bucket->tokens) / perSecond_;
  return std::chrono::seconds(std::max<long long>(1, static_cast<long long>(std::ceil(wait))));
}

std::size_t RateLimit::clientsKnown() const {
  automation::MutexLock guard(mutex_);
  return buckets_.size();
}

}  // namespace tevrak::web
