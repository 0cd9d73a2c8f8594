// WorkerHeartbeat: a worker's key in Redis, renewed on a thread of its own
// and set to expire, so that the key of a worker that died goes by itself;
// audits count these keys to say when no worker is running. Each beat also
// runs the worker's own errand (keeping its tasks in hand its own).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <string>
#include <thread>

#include "automation/mutex.h"
#include "distributed/redis_connection.h"

namespace tevrak::distributed {

class WorkerHeartbeat {
 public:
  // Sets the key once before returning (throws the connection's error).
  // Beats every `every`, at most a third of the lifetime apart.
  WorkerHeartbeat(const ConnectionOptions& connection, std::string name, std::string description,
                  std::chrono::seconds lifetime, std::chrono::milliseconds every,
                  std::function<void(RedisConnection&)> eachBeat = {});
  // Deletes the key.
  ~WorkerHeartbeat();
  WorkerHeartbeat(const WorkerHeartbeat&) = delete;
  WorkerHeartbeat& operator=(const WorkerHeartbeat&) = delete;

 private:
  void beat();
  void run(std::stop_token stop);

  RedisConnection connection_;
  const std::string key_;
  const std::string description_;
  const std::chrono::seconds lifetime_;
  const std::chrono::milliseconds every_;
  const std::function<void(RedisConnection&)> eachBeat_;
  // For the wait between beats only: it guards no member.
  automation::Mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace tevrak::distributed
