// The JSON of the call tasks and their results as they travel through
// Redis. Both carry a version ("v"): a worker takes tasks up to the
// version it knows and answers a newer one with a failure, so that an
// older worker beside newer audits never runs a task it misreads. Tasks
// carry their run and their id; results carry the task's id.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "audit/audit_request.h"
#include "audit/call_tasks.h"

namespace tevrak::distributed {

inline constexpr int kPayloadVersion = 2;

// What every task of a run shares, sent with each task.
struct RunSettings {
  std::chrono::milliseconds pace{0};  // between two queries to one search service
  bool pacePerWorker = false;         // each worker keeps the pace alone, not all together
  std::optional<std::chrono::milliseconds> longestTimeout;
  unsigned serviceJobs = audit::kDefaultServiceJobs;         // queries in flight to each service, over all workers
  std::optional<std::uint64_t> maxPageBytes = std::nullopt;  // the audit's page cap; nullopt for the component's
};

using CallTask = std::variant<audit::PageTask, audit::MetricTask>;

struct TaskEnvelope {
  std::string run;
  std::string id;
  RunSettings settings;
  CallTask task;
};

// What a worker reads first: enough to answer a task it cannot run.
struct TaskHeader {
  int version = 0;
  std::string run;
  std::string id;
};

std::string encodeTask(const TaskEnvelope& envelope);
// Throw AutomationError (invalid argument) for text that is not a task of
// this form; decodeTask also for a version newer than kPayloadVersion.
TaskHeader readTaskHeader(std::string_view text);
TaskEnvelope decodeTask(std::string_view text);

// A task answered, or failed without an answer (refused, or given up after
// too many deliveries).
using TaskOutcome = std::variant<audit::PageAnswer, audit::MetricAnswer, audit::CallFailure>;

struct TaskResult {
  std::string id;
  TaskOutcome outcome;
};

std::string encodeResult(const TaskResult& result);
TaskResult decodeResult(std::string_view text);

}  // namespace tevrak::distributed
