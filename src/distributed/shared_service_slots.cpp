#include "distributed/shared_service_slots.h"

#include <algorithm>
#include <thread>

#include "automation/automation_error.h"
#include "distributed/redis_keys.h"

namespace tevrak::distributed {

namespace {

// How often a query waiting for a slot asks again, at first and at most: a
// query takes tens of milliseconds or more, so a few asks per query suffice.
constexpr std::chrono::milliseconds kFirstRetry{2};
constexpr std::chrono::milliseconds kLongestRetry{20};

}  // namespace

SharedServiceSlots::Slot::~Slot() {
  try {
    connection_->tryCommand({"ZREM", key_, holder_});
  } catch (const automation::AutomationError&) {
    // Redis is away: the slot comes free when its lease ends.
  }
}

SharedServiceSlots::Slot SharedServiceSlots::take(RedisConnection& connection, std::string_view run,
                                                  std::string_view service, unsigned bound, const std::string& holder,
                                                  std::chrono::milliseconds lease) {
  std::string key = inFlightKey(run, service);
  const std::vector<std::string> arguments{std::to_string(std::max(1u, bound)), std::to_string(lease.count()), holder};
  for (std::chrono::milliseconds retry = kFirstRetry;; retry = std::min(retry * 2, kLongestRetry)) {
    if (script_.run(connection, {key}, arguments).view().integer() == 1) break;
    std::this_thread::sleep_for(retry);
  }
  return Slot(connection, std::move(key), holder);
}

}  // namespace tevrak::distributed
