// runWorker: `tevrak worker`'s work, in the lanes of a local audit: jobs
// threads take page fetches, and serviceJobs threads for each search
// service take its queries, each lane from a task stream of its own, so
// that queries waiting for their service's slot or pace never hold up a
// page fetch, nor one service another. Each thread has its own Redis
// connection and its own worker page (a friendLink object made, used and
// released on that thread), runs its tasks as the audit's local pool does,
// and writes their results. Search queries keep the run's bound on queries
// in flight and its pace over every worker through Redis, or this worker's
// own pace when the run asks for a pace per worker. A task delivered
// maxDeliveries times without a result is answered as failed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "audit/audit_request.h"
#include "distributed/redis_connection.h"
#include "host/web_application.h"

namespace tevrak::distributed {

struct WorkerOptions {
  ConnectionOptions connection;
  unsigned jobs = 16;  // page fetches at once
  // Threads of each search service's lane. The run's bound on queries in
  // flight holds over every worker whatever this is; more threads than the
  // bound wait for a slot.
  unsigned serviceJobs = audit::kDefaultServiceJobs;
  std::string name;  // unique among the workers of one Redis
  std::chrono::milliseconds claimAfter{60000};
  unsigned maxDeliveries = 3;
  std::chrono::seconds heartbeatLifetime{15};
  // This worker's own page cap, in bytes: a task's larger cap (or none)
  // gives way to it. nullopt for the task's alone.
  std::optional<std::uint64_t> maxPageBytes;
};

struct WorkerSummary {
  std::size_t tasks = 0;    // results written
  std::size_t claimed = 0;  // tasks taken over from another worker
  std::size_t refused = 0;  // tasks answered as failed without running
  // Spent on Redis for the tasks run: the read that brought each and the
  // write of its result (not the waits for tasks, nor the pace).
  std::chrono::microseconds redisTime{0};

  // redisTime over the tasks, in milliseconds; 0 without any task.
  double redisMillisecondsPerTask() const noexcept {
    return tasks ? static_cast<double>(redisTime.count()) / 1000.0 / static_cast<double>(tasks) : 0;
  }
};

// Returns when stopRequested answers true (polled at least every second),
// once the tasks in hand are answered. Throws AutomationError when Redis
// stays away longer than the connection's wait, or when no worker page
// can be made; the other threads stop first.
WorkerSummary runWorker(const host::WebApplication& application, const WorkerOptions& options,
                        const std::function<bool()>& stopRequested);

// "HOST-PID": a name no other worker has.
std::string defaultWorkerName();

}  // namespace tevrak::distributed
