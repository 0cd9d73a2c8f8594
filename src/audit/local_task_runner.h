// LocalTaskRunner: call tasks on this machine's worker pages. Page fetches
// have a lane of their own with up to `jobs` workers; each search service
// has a lane with up to `serviceJobs` workers, whose queries also wait for
// their turn of the pace, so that more page workers never mean more load
// on a search engine. Every worker owns one page and one friendLink object,
// made, used and released on its own thread, as the component's apartment
// threading requires; all share the one application store.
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
    std::function<void(host::PageRunner&)> run;
    std::function<void(const CallFailure* setupFailure)> skip;
  };
  struct Lane {
    std::string service;  // empty for the page lane
    unsigned bound = 1;
    std::deque<Job> queue;
    std::vector<std::jthread> workers;
    unsigned idle = 0;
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
  std::condition_variable changed_;
  Lane pages_ GUARDED_BY(mutex_);
  std::map<std::string, Lane, std::less<>> services_ GUARDED_BY(mutex_);
  std::size_t unanswered_ GUARDED_BY(mutex_) = 0;
  bool closing_ GUARDED_BY(mutex_) = false;
  const std::function<bool()>* stopRequested_ GUARDED_BY(mutex_) = nullptr;
  // Raised by a stop: every worker's request objects watch it.
  const std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  // Answers are handed out one at a time.
  automation::Mutex doneMutex_;
};

}  // namespace tevrak::audit
