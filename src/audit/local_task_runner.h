// LocalTaskRunner: call tasks on this machine's worker pages. Page fetches
// have a lane of their own with up to `jobs` workers; each search service
// has a lane with up to `serviceJobs` workers, whose queries also wait for
// their turn of the pace, so that more page workers never mean more load
// on a search engine. Every worker owns one page and one friendLink object,
// made, used and released on its own thread, as the component's apartment
// threading requires; all share the one application store. A page worker
// also owns a page beside its own, on which a page task fetches the
// partner's robots.txt while it fetches the page: the page lane's bound
// counts page tasks, each with up to two fetches in flight.
//
// Locking: mutex_ guards the lanes (queues, workers, idle and wake counts)
// and closing_. Each lane has a condition variable of its own, on which its
// idle workers wait for a wake, a count used as a semaphore: a queued task
// hands one idle worker a wake when some idle worker has none yet, or else
// starts a worker while the lane is below its bound, and the runner's other
// workers sleep on. A worker looks at its queue before it waits, so a task
// is never left while a worker is busy. The count of tasks not yet answered
// is atomic, and so are the flags a worker reads before each task, so that
// a worker takes the lock only to take a task; the last answer takes it to
// wake finish. Answers go out under doneMutex_, never held with mutex_.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audit/beside_page.h"
#include "audit/query_pacer.h"
#include "audit/task_runner.h"
#include "automation/mutex.h"
#include "host/web_application.h"

namespace tevrak::audit {

struct LocalBounds {
  unsigned jobs = 64;         // page fetches in flight
  unsigned serviceJobs = 16;  // queries in flight to each search service
  std::chrono::milliseconds pace{0};
};

class LocalTaskRunner final : public TaskRunner {
 public:
  // preparePage, when given, sets up each worker's page once it is made
  // (the request settings of its fetches, say).
  LocalTaskRunner(const host::WebApplication& application, LocalBounds bounds,
                  std::function<void(host::PageRunner&)> preparePage = {});
  // Tasks not yet started are answered as not run; those in hand finish.
  ~LocalTaskRunner() override;
  // finish: when stopRequested answers true (looked at ten times a second),
  // the tasks not begun and those in flight, their fetches cut short, are
  // answered as not run.
  LocalTaskRunner(const LocalTaskRunner&) = delete;
  LocalTaskRunner& operator=(const LocalTaskRunner&) = delete;

  void submit(PageTask task, PageDone done) override;
  void submit(MetricTask task, MetricDone done) override;
  void finish(const std::function<bool()>& stopRequested) override;

 private:
  // A task bound to its answer: run on a page, or answered without one
  // (not run, or the page could not be made: failure set).
  struct Job {
    // The page beside is the page lane's, null in the service lanes.
    std::function<void(host::PageRunner&, BesidePage*)> run;
    std::function<void(const CallFailure* setupFailure)> skip;
  };
  struct Lane {
    std::string service;  // empty for the page lane
    unsigned bound = 1;
    std::deque<Job> queue;
    std::vector<std::jthread> workers;
    unsigned idle = 0;   // workers waiting on available
    unsigned wakes = 0;  // of them, those told to wake and look at the queue; never above idle
    std::condition_variable available;
  };

  void enqueue(Lane& lane, Job job) REQUIRES(mutex_);
  std::vector<std::jthread> closeLocked() REQUIRES(mutex_);
  void work(Lane& lane);
  bool stopping();
  void answered();

  const host::WebApplication& application_;
  const LocalBounds bounds_;
  const std::function<void(host::PageRunner&)> preparePage_;
  QueryPacer pacer_;

  automation::Mutex mutex_;
  Lane pages_ GUARDED_BY(mutex_);
  std::map<std::string, Lane, std::less<>> services_ GUARDED_BY(mutex_);
  bool closing_ GUARDED_BY(mutex_) = false;
  std::condition_variable allAnswered_;  // waited on with mutex_
  std::atomic<std::size_t> unanswered_ = 0;
  // closing_, and finish's stopRequested (null outside finish), for the
  // workers' look before each task.
  std::atomic<bool> closed_ = false;
  std::atomic<const std::function<bool()>*> stopRequested_ = nullptr;
  // Raised by a stop: every worker's request objects watch it.
  const std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  // Answers are handed out one at a time.
  automation::Mutex doneMutex_;
};

}  // namespace tevrak::audit
