/*
 * Keeps a key with an expiry alive by setting it again at intervals and running a callback after
 * each renewal. The constructor beats once, then a thread repeats it until the destructor stops it
 * and deletes the key.
 */
#include "distributed/worker_heartbeat.h"

#include <algorithm>

#include "automation/automation_error.h"
#include "distributed/redis_keys.h"

namespace tevrak::distributed {

WorkerHeartbeat::WorkerHeartbeat(const ConnectionOptions& connection, std::string name, std::string description,
                                 std::chrono::seconds lifetime, std::chrono::milliseconds every,
                                 std::function<void(RedisConnection&)> eachBeat)
    : connection_(connection),
      key_(workerKey(name)),
      description_(std::move(description)),
      lifetime_(lifetime),
      every_(std::min<std::chrono::milliseconds>(every, lifetime / 3)),
      eachBeat_(std::move(eachBeat)) {
  // Beating before the thread starts lets an error reach the caller and keeps connection_ to one
  // thread at a time.
  beat();
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

WorkerHeartbeat::~WorkerHeartbeat() {
  thread_.request_stop();
  wake_.notify_all();
  // The join must precede DEL, or a late beat could set the key again.
  if (thread_.joinable()) thread_.join();
  try {
    connection_.tryCommand({"DEL", key_});
  } catch (const automation::AutomationError&) {
    // The key expires by itself.
  }
}

void WorkerHeartbeat::beat() {
  connection_.command({"SET", key_, description_, "EX", std::to_string(lifetime_.count())});
  if (eachBeat_) eachBeat_(connection_);
}

void WorkerHeartbeat::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    {
      automation::MutexLock lock(mutex_);
      // The predicate is never true, so only a stop request or the interval ends the wait.
      lock.waitFor(wake_, stop, every_, [] { return false; });
    }
    if (stop.stop_requested()) return;
    try {
      beat();
    } catch (const automation::AutomationError&) {
      // The task threads meet the same loss and end the worker.
    }
  }
}

}  // namespace tevrak::distributed
