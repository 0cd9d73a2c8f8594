// RedisTaskRunner: the audit's call tasks run by workers elsewhere. The
// tasks go to the shared task streams, each to its lane's, with this run's
// id; the answers come back on the run's result stream and are handed to
// the audit as they arrive, each task's once (a result that comes twice,
// after a task was run again, is counted and dropped). The run's key lives
// while the audit does; when Redis comes back without it (a restart
// without persistence), the run is set up again and every task not yet
// answered is sent again. When Redis stays away longer than the wait, or
// the user stops, what is not answered is answered as not run, so no row
// is reported without its answers; failure() then says why. Every task is
// submitted before finish, which sends them all and then waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "audit/task_runner.h"
#include "automation/automation_error.h"
#include "automation/mutex.h"
#include "distributed/redis_connection.h"
#include "distributed/task_payload.h"

namespace tevrak::distributed {

struct RedisRunOptions {
  ConnectionOptions connection;
  RunSettings settings;
  // The run key's time to live, renewed every second while the audit
  // waits: workers drop the tasks of an audit that is gone.
  std::chrono::milliseconds runLifetime{30000};
};

struct RedisRunStatistics {
  std::size_t tasks = 0;        // submitted
  std::size_t answered = 0;     // results handed to the audit
  std::size_t duplicates = 0;   // results of tasks already answered
  std::size_t malformed = 0;    // result entries that could not be read
  std::size_t resubmitted = 0;  // tasks sent again after the run was lost
  unsigned workers = 0;         // heartbeats seen when the run began
};

class RedisTaskRunner final : public audit::TaskRunner {
 public:
  // Connects (throws the connection's AutomationError).
  explicit RedisTaskRunner(RedisRunOptions options);
  // Deletes what the run left in Redis, as far as Redis can be reached.
  ~RedisTaskRunner() override;
  RedisTaskRunner(const RedisTaskRunner&) = delete;
  RedisTaskRunner& operator=(const RedisTaskRunner&) = delete;

  void submit(audit::PageTask task, PageDone done) override;
  void submit(audit::MetricTask task, MetricDone done) override;
  void finish(const std::function<bool()>& stopRequested) override;

  const std::string& runId() const noexcept { return run_; }
  std::optional<automation::AutomationError> failure() const;
  RedisRunStatistics statistics() const;

 private:
  struct Pending {
    CallTask task;
    PageDone pageDone;
    MetricDone metricDone;
    std::string entry;  // the task stream's id of its entry; empty until sent
  };

  void prepareRun();
  void sendUnsent() REQUIRES(mutex_);
  bool runSurvived() REQUIRES(mutex_);
  void readResults(std::string& lastId) REQUIRES(mutex_);
  void deliver(const TaskResult& result) REQUIRES(mutex_);
  void answerRestNotRun() REQUIRES(mutex_);
  void cleanUp() noexcept REQUIRES(mutex_);

  RedisRunOptions options_;
  RedisConnection connection_;
  std::string run_;
  mutable automation::Mutex mutex_;
  std::size_t nextId_ GUARDED_BY(mutex_) = 0;
  std::map<std::string, Pending> pending_ GUARDED_BY(mutex_);  // by task id
  std::optional<automation::AutomationError> failure_ GUARDED_BY(mutex_);
  RedisRunStatistics statistics_ GUARDED_BY(mutex_);
  bool cleaned_ GUARDED_BY(mutex_) = false;
};

// A new run's id: random, so that audits never share one.
std::string newRunId();

}  // namespace tevrak::distributed
