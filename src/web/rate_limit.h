// RateLimit: at most N requests a minute from each client, as a bucket of N
// that refills evenly over the minute, so a client may burst up to N and
// then goes on at N a minute. Clients are told apart by address; an IPv6
// client by its /64, which one holder usually has whole. The table is
// bounded: when it is full, the clients whose buckets have refilled (the
// same as new) are dropped, and while it is still full every new client
// shares one bucket. Safe to use from many threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "automation/mutex.h"

namespace tevrak::web {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // perMinute 0: no limit.
  explicit RateLimit(unsigned perMinute, std::size_t largestTable = 16384);

  // Nothing when the request may go on (and counts it); else how long the
  // client should wait before its next one.
  std::optional<std::chrono::seconds> admit(std::string_view clientAddress, Clock::time_point now);

  std::size_t clientsKnown() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };

  void refill(Bucket& bucket, Clock::time_point now) const;
  void dropRefilled(Clock::time_point now) REQUIRES(mutex_);

  const double capacity_;
  const double perSecond_;
  const std::size_t largestTable_;
  mutable automation::Mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_ GUARDED_BY(mutex_);
  Bucket shared_ GUARDED_BY(mutex_);
  Clock::time_point lastSweep_ GUARDED_BY(mutex_) = {};
};

// The key of a client: its IPv4 address, or the /64 of its IPv6 address
// (an IPv4-mapped one as the IPv4 address).
std::string clientKey(std::string_view address);

}  // namespace tevrak::web
