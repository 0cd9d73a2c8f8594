// SharedServiceSlots: the bound on a run's queries in flight to one search
// service, held over every worker on every machine, as the local runner's
// lane of serviceJobs workers holds it on one. A query takes a slot before
// it waits for its pace and gives it back when it is answered. A slot is
// leased: the slots of a worker that died come free when their lease ends,
// so a run never waits for them for good.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "distributed/redis_connection.h"
#include "distributed/redis_script.h"

namespace tevrak::distributed {

class SharedServiceSlots {
 public:
  // A taken slot, given back when it goes (failures to give it back are
  // left to the lease).
  class Slot {
   public:
    Slot(RedisConnection& connection, std::string key, std::string holder) noexcept
        : connection_(&connection), key_(std::move(key)), holder_(std::move(holder)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

   private:
    RedisConnection* connection_;
    std::string key_;
    std::string holder_;
  };

  // Waits until fewer than bound of the run's queries to service are in
  // flight and takes a slot for holder (unique among the run's tasks), for
  // at most lease. Throws AutomationError when Redis fails.
  [[nodiscard]] Slot take(RedisConnection& connection, std::string_view run, std::string_view service, unsigned bound,
                          const std::string& holder, std::chrono::milliseconds lease);

 private:
  RedisScript script_{kScript};

  // The holders in a sorted set, each scored with the end of its lease by
  // the server's clock; those past it are dropped first.
  static constexpr const char* kScript = R"lua(
local now = redis.call('TIME')
local ms = tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
local lease = tonumber(ARGV[2])
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', ms)
if redis.call('ZCARD', KEYS[1]) >= tonumber(ARGV[1]) then return 0 end
redis.call('ZADD', KEYS[1], ms + lease, ARGV[3])
redis.call('PEXPIRE', KEYS[1], lease + 60000)
return 1
)lua";
};

}  // namespace tevrak::distributed
