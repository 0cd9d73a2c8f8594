// runWorker: `tevrak worker`'s work. jobs threads, each with its own Redis
// connection and its own worker page (a friendLink object made, used and
// released on that thread), take call tasks from the shared stream, run
// them as the audit's local pool does, and write their results. Search
// queries keep the run's pace over every worker through Redis, or this
// worker's own when the run asks for a pace per worker. A task delivered
// maxDeliveries times without a result is answered as failed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "distributed/redis_connection.h"
#include "host/web_application.h"

namespace tevrak::distributed {

struct WorkerOptions {
  ConnectionOptions connection;
  unsigned jobs = 16;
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
