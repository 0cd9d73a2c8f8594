#include "audit/local_task_runner.h"

#include <algorithm>
#include <optional>

#include "audit/partner_check.h"
#include "interface/friend_link_identity.h"

namespace tevrak::audit {

using host::Binding;
using host::PageRunner;

namespace {

PageAnswer unrunPage(const PageTask& task, const CallFailure* setupFailure) {
  PageAnswer answer;
  if (!setupFailure) {
    answer.notRun = true;
    return answer;
  }
  const PartnerResult unchecked = uncheckedPartner(task.link, *setupFailure);
  answer.fetch = unchecked.fetch;
  answer.failures = unchecked.failures;
  answer.judgments.resize(task.domains.size());
  return answer;
}

MetricAnswer unrunMetric(const CallFailure* setupFailure) {
  MetricAnswer answer;
  if (setupFailure) {
    answer.failure = *setupFailure;
  } else {
    answer.notRun = true;
  }
  return answer;
}

// A task's two ways to end, on a page or without one, each handing its
// answer to done under doneMutex, so that answers go out one at a time. A
// task whose run was cut short by the cancellation is answered as not run:
// its failure is the stop's, not the partner's.
template <typename Task, typename Answer, typename Run, typename Skip>
std::pair<std::function<void(PageRunner&, BesidePage*)>, std::function<void(const CallFailure*)>> endsOf(
    Task task, std::function<void(Answer)> done, automation::Mutex& doneMutex, const std::atomic<bool>& cancelled,
    Run run, Skip skip) {
  auto shared = std::make_shared<std::pair<Task, std::function<void(Answer)>>>(std::move(task), std::move(done));
  const auto answer = [shared, &doneMutex](Answer value) {
    const automation::MutexLock lock(doneMutex);
    shared->second(std::move(value));
  };
  return {[shared, answer, run, skip, &cancelled](PageRunner& page, BesidePage* beside) {
            Answer value = run(page, beside, shared->first);
            if (cancelled) value = skip(shared->first, nullptr);
            answer(std::move(value));
          },
          [shared, answer, skip](const CallFailure* failure) { answer(skip(shared->first, failure)); }};
}

constexpr std::chrono::milliseconds kStopLook{100};

}  // namespace

LocalTaskRunner::LocalTaskRunner(const host::WebApplication& application, LocalBounds bounds,
                                 std::function<void(PageRunner&)> preparePage)
    : application_(application), bounds_(bounds), preparePage_(std::move(preparePage)), pacer_(bounds.pace) {
  pages_.bound = std::max(1u, bounds_.jobs);
}

LocalTaskRunner::~LocalTaskRunner() {
  std::vector<std::jthread> workers;
  {
    const automation::MutexLock lock(mutex_);
    workers = closeLocked();
  }
  workers.clear();  // joins; the workers answer what is left as not run
}

void LocalTaskRunner::submit(PageTask task, PageDone done) {
  auto [run, skip] = endsOf(
      std::move(task), std::move(done), doneMutex_, *cancelled_,
      [](PageRunner& page, BesidePage* beside, const PageTask& pageTask) {
        return runPageTask(page, pageTask, beside);
      },
      unrunPage);
  const automation::MutexLock lock(mutex_);
  enqueue(pages_, Job{std::move(run), std::move(skip)});
}

void LocalTaskRunner::submit(MetricTask task, MetricDone done) {
  const char* service = serviceOf(task.method);
  auto [run, skip] = endsOf(
      std::move(task), std::move(done), doneMutex_, *cancelled_,
      [this, service](PageRunner& page, BesidePage*, const MetricTask& metric) {
        pacer_.waitTurn(service);
        return runMetricTask(page, metric);
      },
      [](const MetricTask&, const CallFailure* failure) { return unrunMetric(failure); });
  const automation::MutexLock lock(mutex_);
  Job job{std::move(run), std::move(skip)};
  const auto [found, made] = services_.try_emplace(service);
  if (made) {
    found->second.service = service;
    found->second.bound = std::max(1u, bounds_.serviceJobs);
  }
  enqueue(found->second, std::move(job));
}

// Called with mutex_ held. A worker starts only when every idle worker of
// the lane is already woken, so a lane never has more workers than tasks it
// was given.
void LocalTaskRunner::enqueue(Lane& lane, Job job) {
  lane.queue.push_back(std::move(job));
  unanswered_.fetch_add(1, std::memory_order_relaxed);
  if (lane.wakes < lane.idle) {
    ++lane.wakes;
    lane.available.notify_one();
  } else if (lane.workers.size() < lane.bound) {
    lane.workers.emplace_back([this, &lane] { work(lane); });
  }
}

// Asked before each task, so that a stop takes effect at the next task; it
// also cancels the fetches that the other workers have in flight.
bool LocalTaskRunner::stopping() {
  if (*cancelled_ || closed_.load(std::memory_order_acquire)) return true;
  const std::function<bool()>* stop = stopRequested_.load(std::memory_order_acquire);
  if (!stop || !*stop || !(*stop)()) return false;
  *cancelled_ = true;
  return true;
}

// The last answer wakes finish; the lock makes sure that finish is either
// not yet waiting (and sees the count) or already woken.
void LocalTaskRunner::answered() {
  if (unanswered_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const automation::MutexLock lock(mutex_);
  allAnswered_.notify_all();
}

void LocalTaskRunner::work(Lane& lane) {
  std::optional<PageRunner> page;
  std::optional<CallFailure> setupFailure;
  try {
    page.emplace(application_, component::kProgId, Binding::Bound);
    page->page().requestSettings().cancelled = cancelled_;
    if (preparePage_) preparePage_(*page);
  } catch (const automation::AutomationError& error) {
    page.reset();
    setupFailure = CallFailure{"OnStartPage", error.code(), error.description()};
  }
  // The page lane's is the only lane without a service; its name is set
  // before its first worker starts and never changes.
  std::optional<BesidePage> beside;
  if (page && lane.service.empty()) beside.emplace(application_, preparePage_, cancelled_);
  for (;;) {
    std::optional<Job> job;
    {
      automation::MutexLock lock(mutex_);
      while (lane.queue.empty()) {
        if (closing_) return;
        // A wake may find the queue emptied by a worker that was busy;
        // this one then waits again.
        ++lane.idle;
        while (!closing_ && lane.wakes == 0) lock.wait(lane.available);
        --lane.idle;
        if (lane.wakes > 0) --lane.wakes;
      }
      job.emplace(std::move(lane.queue.front()));
      lane.queue.pop_front();
    }
    if (stopping()) {
      job->skip(nullptr);
    } else if (page) {
      job->run(*page, beside ? &*beside : nullptr);
    } else {
      job->skip(&*setupFailure);
    }
    answered();
  }
}

void LocalTaskRunner::finish(const std::function<bool()>& stopRequested) {
  std::vector<std::jthread> workers;
  {
    automation::MutexLock lock(mutex_);
    stopRequested_.store(&stopRequested, std::memory_order_release);
    // A stop cancels the fetches in flight as well as the tasks not begun,
    // so that it takes effect within a second, not after the slowest page.
    while (unanswered_.load(std::memory_order_acquire) != 0) {
      if (lock.waitFor(allAnswered_, kStopLook) == std::cv_status::timeout && !*cancelled_ && stopRequested &&
          stopRequested()) {
        *cancelled_ = true;
      }
    }
    workers = closeLocked();
  }
}

// With mutex_ held: no task is taken from now on, every waiting worker is
// woken to see it, and the workers are handed to the caller, which joins
// them once it has let go of the lock.
std::vector<std::jthread> LocalTaskRunner::closeLocked() {
  closing_ = true;
  closed_.store(true, std::memory_order_release);
  stopRequested_.store(nullptr, std::memory_order_release);
  pages_.available.notify_all();
  std::vector<std::jthread> workers = std::move(pages_.workers);
  for (auto& [name, lane] : services_) {
    lane.available.notify_all();
    for (auto& worker : lane.workers) workers.push_back(std::move(worker));
  }
  return workers;
}

}  // namespace tevrak::audit
