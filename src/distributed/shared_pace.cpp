/*
 * Runs the slot script for one run and service and returns its answer as a wait, never below zero.
 */
#include "distributed/shared_pace.h"

#include <algorithm>

#include "distributed/redis_keys.h"

namespace tevrak::distributed {

std::chrono::milliseconds SharedPace::reserve(RedisConnection& connection, std::string_view run,
                                              std::string_view service, std::chrono::milliseconds pace) {
  // Without a pace there is no wait and no call to Redis.
  if (pace.count() <= 0) return std::chrono::milliseconds(0);
  const RedisReply reply = script_.run(connection, {paceKey(run, service)}, {std::to_string(pace.count())});
  return std::chrono::milliseconds(std::max<long long>(0, reply.view().integer()));
}

}  // namespace tevrak::distributed
