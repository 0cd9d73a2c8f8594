// SharedPace: the pace of a run's queries to one search service held over
// every worker on every machine. Each query reserves the next slot in one
// atomic step on the Redis server, by the server's clock (so the machines'
// clocks need not agree), and waits for it.
#pragma once

#include <chrono>
#include <string_view>

#include "distributed/redis_connection.h"
#include "distributed/redis_script.h"

namespace tevrak::distributed {

class SharedPace {
 public:
  // How long the caller must wait before its query to service may go.
  std::chrono::milliseconds reserve(RedisConnection& connection, std::string_view run, std::string_view service,
                                    std::chrono::milliseconds pace);

 private:
  RedisScript script_{kScript};

  // The slot is the later of now and the one after the last given; the key
  // lives a minute past the slot it holds.
  static constexpr const char* kScript = R"lua(
local now = redis.call('TIME')
local ms = tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
local pace = tonumber(ARGV[1])
local nextSlot = tonumber(redis.call('GET', KEYS[1]) or '0')
local slot = math.max(ms, nextSlot)
redis.call('SET', KEYS[1], tostring(slot + pace), 'PX', slot - ms + pace + 60000)
return slot - ms
)lua";
};

}  // namespace tevrak::distributed
