// The shared task streams' wire protocol, both ends: the audit's runner
// adds each task to its lane's stream, reads its results and takes back
// what it no longer needs; a worker's lanes read tasks in the consumer
// group, keep what they hold, write results. Every command on the streams
// is spelled here, once.
//
// TaskStream: a worker lane's side of its shared task stream. New tasks are
// read in the consumer group; a task that a worker took and did not
// acknowledge within claimAfter (it died, or lost its connection) is
// claimed by another; a result is written and its task acknowledged and
// deleted in one atomic script, so a task is never acknowledged without
// its result, and a result of a run that is gone is dropped.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "distributed/redis_connection.h"
#include "distributed/redis_keys.h"
#include "distributed/redis_script.h"
#include "distributed/task_payload.h"

namespace tevrak::distributed {

// The lane a task is run in: kPageLane for a page, else its search service.
const char* laneOf(const CallTask& task) noexcept;

// The group the workers read a lane's task stream in, made from the
// stream's start (so that no task sent before it is missed) when Redis has
// none; for every lane when none is given.
void ensureWorkerGroup(RedisConnection& connection);
void ensureWorkerGroup(RedisConnection& connection, std::string_view lane);

// The commands of a pipeline, as the runner sends them.
std::vector<std::string> addTaskCommand(std::string_view lane, const std::string& payload);
// Takes back tasks not yet read by any worker; ids as addTaskCommand's replies gave them.
std::vector<std::string> removeTasksCommand(std::string_view lane, const std::vector<std::string>& ids);
// Sets a held task's idle time back to zero, its delivery count unchanged,
// so that no other worker takes it over.
std::vector<std::string> keepInHandCommand(std::string_view lane, const std::string& consumer, const std::string& id);

// The results of a run after lastId, waiting up to a second; at most count.
// Each with its entry id and its text (empty when the entry holds none).
struct ResultEntry {
  std::string id;
  std::optional<std::string> text;
};
std::vector<ResultEntry> readResults(RedisConnection& connection, const std::string& run, const std::string& lastId,
                                     const std::string& count);
std::vector<std::string> removeResultsCommand(const std::string& run, const std::vector<std::string>& ids);

struct TaskEntry {
  std::string id;       // the stream's entry id
  std::string payload;  // the task's JSON
  unsigned deliveries = 1;
};

class TaskStream {
 public:
  TaskStream(RedisConnection& connection, std::string lane, std::string consumer)
      : connection_(connection), lane_(std::move(lane)), stream_(taskStream(lane_)), consumer_(std::move(consumer)) {}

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
  std::string lane_;
  std::string stream_;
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
