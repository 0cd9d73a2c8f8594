// TaskStream: a worker's side of the shared task stream. New tasks are
// read in the consumer group; a task that a worker took and did not
// acknowledge within claimAfter (it died, or lost its connection) is
// claimed by another; a result is written and its task acknowledged and
// deleted in one atomic script, so a task is never acknowledged without
// its result, and a result of a run that is gone is dropped.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "distributed/redis_connection.h"
#include "distributed/redis_script.h"

namespace tevrak::distributed {

struct TaskEntry {
  std::string id;       // the stream's entry id
  std::string payload;  // the task's JSON
  unsigned deliveries = 1;
};

class TaskStream {
 public:
  TaskStream(RedisConnection& connection, std::string consumer) : connection_(connection), consumer_(std::move(consumer)) {}

  // Creates the group when Redis has none (a new or restarted server).
  void ensureGroup();
  // A new task, waiting up to a second for one when wait is set; nullopt
  // when none came.
  std::optional<TaskEntry> readNew(bool wait);
  // A task idle in another consumer's hands for claimAfter, with how many
  // times it has been delivered, this time included.
  std::optional<TaskEntry> claimIdle(std::chrono::milliseconds claimAfter);

  void writeResult(const TaskEntry& entry, const std::string& run, const std::string& result);
  // For a task no one is waiting for (its run is gone, or it is unreadable).
  void drop(const TaskEntry& entry);
  // Leaves the group; the consumer must hold no task.
  void leave() noexcept;

 private:
  RedisConnection& connection_;
  std::string consumer_;
  RedisScript resultScript_{kResultScript};

  static constexpr const char* kResultScript = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then
  redis.call('XADD', KEYS[2], '*', ARGV[3], ARGV[4])
end
redis.call('XACK', KEYS[3], ARGV[1], ARGV[2])
redis.call('XDEL', KEYS[3], ARGV[2])
return 1
)lua";
};

}  // namespace tevrak::distributed
