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

}  // namespace

LocalTaskRunner::LocalTaskRunner(const host::WebApplication& application, LocalBounds bounds,
                                 std::function<void(PageRunner&)> preparePage)
    : application_(application), bounds_(bounds), preparePage_(std::move(preparePage)), pacer_(bounds.pace) {
  pages_.bound = std::max(1u, bounds_.jobs);
}

LocalTaskRunner::~LocalTaskRunner() {
  std::vector<std::jthread> workers;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    stopRequested_ = nullptr;
    for (auto& worker : pages_.workers) workers.push_back(std::move(worker));
    for (auto& [name, lane] : services_) {
      for (auto& worker : lane.workers) workers.push_back(std::move(worker));
    }
  }
  changed_.notify_all();
  workers.clear();  // joins; the workers answer what is left as not run
}

void LocalTaskRunner::submit(PageTask task, PageDone done) {
  auto shared = std::make_shared<std::pair<PageTask, PageDone>>(std::move(task), std::move(done));
  Job job{[this, shared](PageRunner& page) {
            PageAnswer answer = runPageTask(page, shared->first);
            const std::lock_guard lock(doneMutex_);
            shared->second(std::move(answer));
          },
          [this, shared](const CallFailure* failure) {
            PageAnswer answer = unrunPage(shared->first, failure);
            const std::lock_guard lock(doneMutex_);
            shared->second(std::move(answer));
          }};
  const std::lock_guard lock(mutex_);
  enqueue(pages_, std::move(job));
}

void LocalTaskRunner::submit(MetricTask task, MetricDone done) {
  auto shared = std::make_shared<std::pair<MetricTask, MetricDone>>(std::move(task), std::move(done));
  const char* service = serviceOf(shared->first.method);
  Job job{[this, shared, service](PageRunner& page) {
            pacer_.waitTurn(service);
            MetricAnswer answer = runMetricTask(page, shared->first);
            const std::lock_guard lock(doneMutex_);
            shared->second(std::move(answer));
          },
          [this, shared](const CallFailure* failure) {
            MetricAnswer answer = unrunMetric(failure);
            const std::lock_guard lock(doneMutex_);
            shared->second(std::move(answer));
          }};
  const std::lock_guard lock(mutex_);
  auto found = services_.find(service);
  if (found == services_.end()) {
    found = services_.emplace(service, Lane{}).first;
    found->second.service = service;
    found->second.bound = std::max(1u, bounds_.serviceJobs);
  }
  enqueue(found->second, std::move(job));
}

// Called with mutex_ held. A worker starts only when none of the lane's is
// idle, so a lane never has more workers than tasks it was given.
void LocalTaskRunner::enqueue(Lane& lane, Job job) {
  lane.queue.push_back(std::move(job));
  ++unanswered_;
  if (lane.idle == 0 && lane.workers.size() < lane.bound) {
    lane.workers.emplace_back([this, &lane] { work(lane); });
  } else {
    changed_.notify_all();
  }
}

bool LocalTaskRunner::stopping() {
  const std::function<bool()>* stop = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return true;
    stop = stopRequested_;
  }
  return stop && *stop && (*stop)();
}

void LocalTaskRunner::answered() {
  const std::lock_guard lock(mutex_);
  --unanswered_;
  changed_.notify_all();
}

void LocalTaskRunner::work(Lane& lane) {
  std::optional<PageRunner> page;
  std::optional<CallFailure> setupFailure;
  try {
    page.emplace(application_, component::kProgId, Binding::Bound);
    if (preparePage_) preparePage_(*page);
  } catch (const automation::AutomationError& error) {
    page.reset();
    setupFailure = CallFailure{"OnStartPage", error.code(), error.description()};
  }
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock lock(mutex_);
      ++lane.idle;
      changed_.wait(lock, [&] { return closing_ || !lane.queue.empty(); });
      --lane.idle;
      if (lane.queue.empty()) return;
      job.emplace(std::move(lane.queue.front()));
      lane.queue.pop_front();
    }
    if (stopping()) {
      job->skip(nullptr);
    } else if (page) {
      job->run(*page);
    } else {
      job->skip(&*setupFailure);
    }
    answered();
  }
}

void LocalTaskRunner::finish(const std::function<bool()>& stopRequested) {
  std::vector<std::jthread> workers;
  {
    std::unique_lock lock(mutex_);
    stopRequested_ = &stopRequested;
    changed_.wait(lock, [&] { return unanswered_ == 0; });
    stopRequested_ = nullptr;
    closing_ = true;
    for (auto& worker : pages_.workers) workers.push_back(std::move(worker));
    for (auto& [name, lane] : services_) {
      for (auto& worker : lane.workers) workers.push_back(std::move(worker));
    }
  }
  changed_.notify_all();
}

}  // namespace tevrak::audit
