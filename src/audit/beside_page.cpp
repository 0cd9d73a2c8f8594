#include "audit/beside_page.h"

#include <utility>

#include "interface/friend_link_identity.h"

namespace tevrak::audit {

using host::PageRunner;

BesidePage::BesidePage(const host::WebApplication& application, std::function<void(PageRunner&)> preparePage,
                       std::shared_ptr<const std::atomic<bool>> cancelled)
    : thread_([this, &application, preparePage = std::move(preparePage), cancelled = std::move(cancelled)] {
        serve(application, preparePage, cancelled);
      }) {}

BesidePage::~BesidePage() {
  {
    const automation::MutexLock lock(mutex_);
    closing_ = true;
  }
  jobGiven_.notify_one();
}

bool BesidePage::start(Job job) {
  automation::MutexLock lock(mutex_);
  while (state_ == State::Starting) lock.wait(changed_);
  if (state_ == State::Failed) return false;
  job_ = std::move(job);
  running_ = true;
  error_ = nullptr;
  jobGiven_.notify_one();
  return true;
}

std::exception_ptr BesidePage::awaitEnd() noexcept {
  automation::MutexLock lock(mutex_);
  while (running_) lock.wait(changed_);
  return std::exchange(error_, nullptr);
}

void BesidePage::serve(const host::WebApplication& application, const std::function<void(PageRunner&)>& preparePage,
                       const std::shared_ptr<const std::atomic<bool>>& cancelled) {
  std::optional<PageRunner> page;
  try {
    page.emplace(application, component::kProgId, host::Binding::Bound);
    page->page().requestSettings().cancelled = cancelled;
    if (preparePage) preparePage(*page);
  } catch (...) {
    // The owner then makes the call on its own page: nothing is lost but
    // the overlap.
    page.reset();
  }
  {
    const automation::MutexLock lock(mutex_);
    state_ = page ? State::Ready : State::Failed;
  }
  changed_.notify_all();
  if (!page) return;
  for (;;) {
    Job job;
    {
      automation::MutexLock lock(mutex_);
      while (!job_ && !closing_) lock.wait(jobGiven_);
      if (!job_) return;
      job = std::move(*job_);
      job_.reset();
    }
    std::exception_ptr error;
    try {
      job(*page);
    } catch (...) {
      error = std::current_exception();  // the owner's awaitEnd rethrows it
    }
    {
      const automation::MutexLock lock(mutex_);
      error_ = error;
      running_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tevrak::audit
