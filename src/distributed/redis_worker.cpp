#include "distributed/redis_worker.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "audit/beside_page.h"
#include "audit/call_tasks.h"
#include "audit/query_pacer.h"
#include "automation/automation_error.h"
#include "automation/mutex.h"
#include "distributed/redis_keys.h"
#include "distributed/shared_pace.h"
#include "distributed/shared_service_slots.h"
#include "distributed/task_payload.h"
#include "distributed/task_stream.h"
#include "distributed/worker_heartbeat.h"
#include "host/page_runner.h"
#include "interface/friend_link_identity.h"

namespace tevrak::distributed {

using audit::CallFailure;
using automation::AutomationError;
using Clock = std::chrono::steady_clock;

namespace {

// The paces of runs that ask for one per worker, shared by this worker's
// threads; one pacer per interval, since a run's pace is all it needs.
class LocalPaces {
 public:
  void waitTurn(std::chrono::milliseconds pace, const char* service) {
    audit::QueryPacer* pacer = nullptr;
    {
      const automation::MutexLock lock(mutex_);
      auto& slot = pacers_[pace.count()];
      if (!slot) slot = std::make_unique<audit::QueryPacer>(pace);
      pacer = slot.get();
    }
    pacer->waitTurn(service);
  }

 private:
  automation::Mutex mutex_;
  std::map<long long, std::unique_ptr<audit::QueryPacer>> pacers_ GUARDED_BY(mutex_);  // a few paces at most
};

// Whether runs are alive, asked of Redis at most every few seconds per run.
class LiveRuns {
 public:
  bool alive(RedisConnection& connection, const std::string& run) {
    const auto now = Clock::now();
    auto found = known_.find(run);
    if (found != known_.end() && now - found->second.checked < std::chrono::seconds(3)) return found->second.alive;
    if (known_.size() > 64) known_.clear();
    const bool alive = connection.command({"EXISTS", runKey(run)}).view().integer() == 1;
    known_[run] = {alive, now};
    return alive;
  }

 private:
  struct Known {
    bool alive;
    Clock::time_point checked;
  };
  std::map<std::string, Known> known_;
};

struct Shared {
  Shared(const host::WebApplication& application_, const WorkerOptions& options_,
         const std::function<bool()>& stopRequested_)
      : application(application_), options(options_), stopRequested(stopRequested_) {}

  const host::WebApplication& application;
  const WorkerOptions& options;
  const std::function<bool()>& stopRequested;
  LocalPaces localPaces;
  automation::Mutex mutex;
  std::optional<AutomationError> failure GUARDED_BY(mutex);  // the first thread's that failed
  std::atomic<bool> failed{false};
  WorkerSummary summary GUARDED_BY(mutex);
  bool saidNewer GUARDED_BY(mutex) = false;
  struct Held {
    const char* lane;
    std::string entry;
  };
  // The task each thread holds, by consumer: kept its own while it runs,
  // however long it waits for its slot, its pace or its page.
  std::map<std::string, Held> inHand GUARDED_BY(mutex);

  void hold(const std::string& consumer, const char* lane, const std::string& entry) {
    const automation::MutexLock lock(mutex);
    inHand[consumer] = Held{lane, entry};
  }
  void release(const std::string& consumer) {
    const automation::MutexLock lock(mutex);
    inHand.erase(consumer);
  }
  // XCLAIM with JUSTID sets a task's idle time back to zero and leaves its
  // delivery count as it is: no other worker takes it over.
  void keepInHand(RedisConnection& connection) {
    std::map<std::string, Held> held;
    {
      const automation::MutexLock lock(mutex);
      held = inHand;
    }
    std::vector<std::vector<std::string>> commands;
    for (const auto& [consumer, task] : held) {
      commands.push_back(keepInHandCommand(task.lane, consumer, task.entry));
    }
    if (!commands.empty()) connection.pipeline(commands);
  }

  bool stopping() const { return failed || stopRequested(); }
  void say(const std::string& text) {
    if (options.connection.log) options.connection.log(text);
  }
};

CallFailure redisFailure(std::string description) {
  return CallFailure{"redis", automation::code::kFail, std::move(description)};
}

class TaskThread {
 public:
  TaskThread(Shared& shared, const char* lane, unsigned index)
      : shared_(shared), lane_(lane), consumer_(shared.options.name + "/" + lane + "/" + std::to_string(index)) {}

  void run() {
    try {
      work();
    } catch (const AutomationError& error) {
      const automation::MutexLock lock(shared_.mutex);
      if (!shared_.failure) shared_.failure = error;
      shared_.failed = true;
    }
  }

 private:
  void work() {
    ConnectionOptions connectionOptions = shared_.options.connection;
    connectionOptions.stopRequested = [this] { return shared_.stopping(); };
    RedisConnection connection(connectionOptions);
    host::PageRunner page(shared_.application, component::kProgId, host::Binding::Bound);
    page.page().requestSettings().watchAnswers = true;
    // A page task's robots.txt is fetched on a page beside it, at the same
    // time as the partner page, as in a local audit.
    if (std::string_view(lane_) == kPageLane) {
      beside_.emplace(
          shared_.application,
          [](host::PageRunner& besidePage) { besidePage.page().requestSettings().watchAnswers = true; },
          std::make_shared<const std::atomic<bool>>(false));
    }
    const std::string& consumer = consumer_;
    TaskStream stream(connection, lane_, consumer);
    stream.ensureGroup();
    const auto claimEvery =
        std::clamp(shared_.options.claimAfter / 4, std::chrono::milliseconds(200), std::chrono::milliseconds(5000));
    auto nextClaim = Clock::now();
    LiveRuns runs;
    while (!shared_.stopping()) {
      const auto readStart = Clock::now();
      std::optional<TaskEntry> entry;
      bool claimed = false;
      if (Clock::now() >= nextClaim) {
        entry = stream.claimIdle(shared_.options.claimAfter);
        claimed = entry.has_value();
        // While there are idle tasks, take them before new ones.
        if (!entry) nextClaim = Clock::now() + claimEvery;
      }
      if (!entry) entry = stream.readNew(false);
      // The time that a task took to read, not the wait for one.
      auto readTime = Clock::now() - readStart;
      if (!entry) {
        entry = stream.readNew(true);
        readTime = Clock::duration::zero();
      }
      if (!entry) continue;
      shared_.hold(consumer, lane_, entry->id);
      handle(connection, stream, page, runs, *entry, claimed, readTime);
      shared_.release(consumer);
    }
    stream.leave();
  }

  void handle(RedisConnection& connection, TaskStream& stream, host::PageRunner& page, LiveRuns& runs,
              const TaskEntry& entry, bool claimed, Clock::duration readTime) {
    TaskHeader header;
    try {
      header = readTaskHeader(entry.payload);
    } catch (const AutomationError& error) {
      shared_.say("worker: dropped an unreadable task: " + error.description());
      stream.drop(entry);
      return;
    }
    if (!runs.alive(connection, header.run)) {
      stream.drop(entry);
      return;
    }
    const auto refuse = [&](const std::string& why) {
      stream.writeResult(entry, header.run, encodeResult(TaskResult{header.id, redisFailure(why)}));
      const automation::MutexLock lock(shared_.mutex);
      ++shared_.summary.refused;
    };
    if (header.version > kPayloadVersion) {
      const std::string why = "the task is of version " + std::to_string(header.version) +
                              ", newer than this worker's " + std::to_string(kPayloadVersion) + ": upgrade the worker";
      {
        const automation::MutexLock lock(shared_.mutex);
        if (!shared_.saidNewer) shared_.say("worker: " + why);
        shared_.saidNewer = true;
      }
      refuse(why);
      return;
    }
    if (entry.deliveries > shared_.options.maxDeliveries) {
      refuse("no worker finished the task in " + std::to_string(shared_.options.maxDeliveries) +
             " deliveries (each worker that took it stopped or lost its connection)");
      return;
    }
    TaskEnvelope envelope;
    try {
      envelope = decodeTask(entry.payload);
    } catch (const AutomationError& error) {
      refuse(error.description());
      return;
    }
    TaskResult result{envelope.id, runTask(connection, page, envelope)};
    const auto writeStart = Clock::now();
    stream.writeResult(entry, envelope.run, encodeResult(result));
    const auto redisTime = readTime + (Clock::now() - writeStart);
    const automation::MutexLock lock(shared_.mutex);
    ++shared_.summary.tasks;
    shared_.summary.redisTime += std::chrono::duration_cast<std::chrono::microseconds>(redisTime);
    if (claimed) ++shared_.summary.claimed;
  }

  TaskOutcome runTask(RedisConnection& connection, host::PageRunner& page, const TaskEnvelope& envelope) {
    page.page().requestSettings().longestTimeout = envelope.settings.longestTimeout;
    std::optional<std::uint64_t> cap = envelope.settings.maxPageBytes;
    if (const auto own = shared_.options.maxPageBytes; own && (!cap || *own < *cap)) cap = own;
    page.page().requestSettings().maxBodyBytes = cap;
    if (const auto* task = std::get_if<audit::PageTask>(&envelope.task)) {
      audit::BesidePage* beside = beside_ ? &*beside_ : nullptr;
      // The page beside takes the run's settings on its own thread, before
      // the task's robots.txt is fetched there.
      const auto timeout = envelope.settings.longestTimeout;
      if (beside && beside->start([timeout, cap](host::PageRunner& besidePage) {
            besidePage.page().requestSettings().longestTimeout = timeout;
            besidePage.page().requestSettings().maxBodyBytes = cap;
          })) {
        if (const std::exception_ptr error = beside->awaitEnd()) std::rethrow_exception(error);
      } else {
        beside = nullptr;
      }
      return audit::runPageTask(page, *task, beside);
    }
    const auto& task = std::get<audit::MetricTask>(envelope.task);
    const char* service = audit::serviceOf(task.method);
    // The bound on queries in flight holds over all workers whatever the
    // pace; the slot is taken first, as a local lane's worker is.
    const auto slot = slots_.take(connection, envelope.run, service, envelope.settings.serviceJobs,
                                  consumer_ + " " + envelope.id, slotLease(envelope.settings));
    if (envelope.settings.pacePerWorker) {
      shared_.localPaces.waitTurn(envelope.settings.pace, service);
    } else {
      std::this_thread::sleep_for(pace_.reserve(connection, envelope.run, service, envelope.settings.pace));
    }
    return audit::runMetricTask(page, task);
  }

  // Longer than a query can take (kz asks twice), so that only a worker
  // gone for good leaves a slot to its lease.
  static std::chrono::milliseconds slotLease(const RunSettings& settings) {
    const std::chrono::milliseconds longest = settings.longestTimeout.value_or(std::chrono::milliseconds(60000));
    return 2 * longest + std::chrono::milliseconds(30000) + settings.pace;
  }

  Shared& shared_;
  const char* const lane_;
  // The page lane's page for robots.txt; made on the lane's thread.
  std::optional<audit::BesidePage> beside_;
  const std::string consumer_;
  SharedPace pace_;
  SharedServiceSlots slots_;
};

}  // namespace

std::string defaultWorkerName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host[0] ? host : "worker") + "-" + std::to_string(::getpid());
}

WorkerSummary runWorker(const host::WebApplication& application, const WorkerOptions& options,
                        const std::function<bool()>& stopRequested) {
  Shared shared(application, options, stopRequested);
  ConnectionOptions heartbeatOptions = options.connection;
  heartbeatOptions.stopRequested = [&shared] { return shared.stopping(); };
  const nlohmann::json description{
      {"name", options.name}, {"jobs", options.jobs}, {"serviceJobs", options.serviceJobs}, {"pid", ::getpid()}};
  const WorkerHeartbeat heartbeat(heartbeatOptions, options.name, description.dump(), options.heartbeatLifetime,
                                  options.claimAfter / 3,
                                  [&shared](RedisConnection& connection) { shared.keepInHand(connection); });
  {
    // The threads go first, joined before their tasks are freed.
    std::vector<std::unique_ptr<TaskThread>> tasks;
    std::vector<std::jthread> threads;
    const auto startLane = [&](const char* lane, unsigned threadCount) {
      for (unsigned i = 0; i < std::max(1u, threadCount); ++i) {
        tasks.push_back(std::make_unique<TaskThread>(shared, lane, i));
        threads.emplace_back([task = tasks.back().get()] { task->run(); });
      }
    };
    startLane(kPageLane, options.jobs);
    for (const char* service : kServiceLanes) startLane(service, options.serviceJobs);
  }
  const automation::MutexLock lock(shared.mutex);
  if (shared.failure) throw *shared.failure;
  return shared.summary;
}

}  // namespace tevrak::distributed
