/*
 * Builds the Redis stream commands for tasks and results and turns their replies into entries. A
 * task is added to its lane's stream, read by one consumer through readNew, or taken over through
 * claimIdle when its holder has gone quiet, and ends with writeResult or drop. Both reading
 * methods create a missing group and report no task, so the caller simply asks again. Other error
 * replies are thrown.
 */
#include "distributed/task_stream.h"

#include <algorithm>

#include "automation/automation_error.h"
#include "distributed/redis_keys.h"

namespace tevrak::distributed {

namespace {

// One entry of XREADGROUP's or XAUTOCLAIM's list: [id, [field, value, ...]];
// an entry deleted while pending comes without fields.
std::optional<TaskEntry> entryOf(ReplyView entry) {
  // Also the way out when XAUTOCLAIM found nothing: claimIdle takes the first element of its list
  // unchecked and relies on a view with fewer than two parts meaning no task.
  if (entry.size() < 2) return std::nullopt;
  TaskEntry task;
  task.id = std::string(entry[0].text());
  const ReplyView fields = entry[1];
  // Names and values alternate in one flat list, hence the step of two. Without kTaskField the
  // entry is still returned, with an empty payload, so that its id is known and it can be dropped.
  for (std::size_t f = 0; f + 1 < fields.size(); f += 2) {
    if (fields[f].text() == kTaskField) task.payload = std::string(fields[f + 1].text());
  }
  return task;
}

// Redis answers NOGROUP when the stream or its group does not exist, as after a restart without
// saved data.
bool isNoGroup(const RedisReply& reply) { return reply.isError() && reply.view().text().starts_with("NOGROUP"); }

}  // namespace

// The service name doubles as the lane name, so it has to be one of kLanes for the loop in
// ensureWorkerGroup to make its group.
const char* laneOf(const CallTask& task) noexcept {
  if (const auto* metric = std::get_if<audit::MetricTask>(&task)) return audit::serviceOf(metric->method);
  return kPageLane;
}

void ensureWorkerGroup(RedisConnection& connection, std::string_view lane) {
  // MKSTREAM makes an empty stream when there is none; without it the command fails on a missing
  // key. BUSYGROUP means the group already exists, and its position is left alone, so repeated
  // calls are harmless.
  const RedisReply reply = connection.tryCommand({"XGROUP", "CREATE", taskStream(lane), kWorkerGroup, "0", "MKSTREAM"});
  if (reply.isError() && !reply.view().text().starts_with("BUSYGROUP")) throwReplyError("XGROUP CREATE", reply);
}

void ensureWorkerGroup(RedisConnection& connection) {
  for (const char* lane : kLanes) ensureWorkerGroup(connection, lane);
}

std::vector<std::string> addTaskCommand(std::string_view lane, const std::string& payload) {
  return {"XADD", taskStream(lane), "*", kTaskField, payload};
}

// ids must not be empty: XDEL without an id is an error.
std::vector<std::string> removeTasksCommand(std::string_view lane, const std::vector<std::string>& ids) {
  std::vector<std::string> command{"XDEL", taskStream(lane)};
  command.insert(command.end(), ids.begin(), ids.end());
  return command;
}

// The least idle time of 0 makes the claim succeed however recently the task was touched. JUSTID
// keeps the delivery count from rising; without it, every renewal would look like another failed
// attempt in claimIdle.
std::vector<std::string> keepInHandCommand(std::string_view lane, const std::string& consumer, const std::string& id) {
  return {"XCLAIM", taskStream(lane), kWorkerGroup, consumer, "0", id, "JUSTID"};
}

std::vector<ResultEntry> readResults(RedisConnection& connection, const std::string& run, const std::string& lastId,
                                     const std::string& count) {
  const RedisReply reply =
      connection.command({"XREAD", "COUNT", count, "BLOCK", "1000", "STREAMS", resultStream(run), lastId});
  std::vector<ResultEntry> results;
  // Nil means that the second passed without a result.
  if (reply.view().isNil()) return results;
  // The reply is a list of streams, each [name, entries]; only one stream was asked for.
  const ReplyView entries = reply.view()[0][1];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ReplyView entry = entries[i];
    ResultEntry result{std::string(entry[0].text()), std::nullopt};
    const ReplyView fields = entry[1];
    for (std::size_t f = 0; f + 1 < fields.size(); f += 2) {
      if (fields[f].text() == kResultField) {
        result.text = std::string(fields[f + 1].text());
        break;
      }
    }
    // An entry without a result text is kept too, so the caller can move lastId past it and delete
    // it.
    results.push_back(std::move(result));
  }
  return results;
}

// As with removeTasksCommand, ids must not be empty.
std::vector<std::string> removeResultsCommand(const std::string& run, const std::vector<std::string>& ids) {
  std::vector<std::string> command{"XDEL", resultStream(run)};
  command.insert(command.end(), ids.begin(), ids.end());
  return command;
}

void TaskStream::ensureGroup() { ensureWorkerGroup(connection_, lane_); }

std::optional<TaskEntry> TaskStream::readNew(bool wait) {
  std::vector<std::string> command{"XREADGROUP", "GROUP", kWorkerGroup, consumer_, "COUNT", "1"};
  // BLOCK has to come before STREAMS, since what follows STREAMS is read as keys and ids. The ">"
  // asks for entries not yet delivered to any consumer of the group.
  if (wait) command.insert(command.end(), {"BLOCK", "1000"});
  command.insert(command.end(), {"STREAMS", stream_, ">"});
  RedisReply reply = connection_.tryCommand(command);
  if (isNoGroup(reply)) {
    ensureGroup();
    return std::nullopt;
  }
  if (reply.isError()) throwReplyError("XREADGROUP", reply);
  if (reply.view().isNil()) return std::nullopt;
  return entryOf(reply.view()[0][1][0]);
}

std::optional<TaskEntry> TaskStream::claimIdle(std::chrono::milliseconds claimAfter) {
  // The scan starts at 0-0 on each call, so no cursor is kept. Claiming resets the idle time and
  // raises the delivery count.
  RedisReply reply = connection_.tryCommand(
      {"XAUTOCLAIM", stream_, kWorkerGroup, consumer_, std::to_string(claimAfter.count()), "0-0", "COUNT", "1"});
  if (isNoGroup(reply)) {
    ensureGroup();
    return std::nullopt;
  }
  if (reply.isError()) throwReplyError("XAUTOCLAIM", reply);
  std::optional<TaskEntry> entry = entryOf(reply.view()[1][0]);
  if (!entry) return std::nullopt;
  // XAUTOCLAIM does not report the delivery count, so it is asked for separately, with the entry's
  // id as both ends of the range. A row is [id, consumer, idle, deliveries]: a task read once and
  // then claimed here gives 2.
  const RedisReply pending =
      connection_.command({"XPENDING", stream_, kWorkerGroup, entry->id, entry->id, "1", consumer_});
  const long long deliveries = pending.view()[0][3].integer();
  entry->deliveries = static_cast<unsigned>(std::max(1LL, deliveries));
  return entry;
}

void TaskStream::writeResult(const TaskEntry& entry, const std::string& run, const std::string& result) {
  // Keys and arguments must keep the order kResultScript numbers them in. The script does not
  // check that the entry is still pending, so a task answered by two workers can leave two
  // results.
  resultScript_.run(connection_, {runKey(run), resultStream(run), stream_},
                    {kWorkerGroup, entry.id, kResultField, result});
}

void TaskStream::drop(const TaskEntry& entry) {
  // XACK clears the group's pending record and XDEL the entry itself; neither does the other's
  // part.
  connection_.pipeline({{"XACK", stream_, kWorkerGroup, entry.id}, {"XDEL", stream_, entry.id}});
}

void TaskStream::leave() noexcept {
  try {
    // DELCONSUMER discards the consumer's pending records, so a task still held could no longer be
    // claimed by anyone.
    connection_.tryCommand({"XGROUP", "DELCONSUMER", stream_, kWorkerGroup, consumer_});
  } catch (const automation::AutomationError&) {
    // Gone with the server: nothing left to leave.
  }
}

}  // namespace tevrak::distributed
