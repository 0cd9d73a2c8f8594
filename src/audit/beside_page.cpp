#include "audit/beside_page.h"

#include <chrono>
#include <utility>

#include "interface/friend_link_identity.h"

namespace tevrak::audit {

using host::PageRunner;

namespace {
constexpr std::chrono::milliseconds kCancelLook{100};
}  // namespace

BesidePage::BesidePage(const host::WebApplication& application, std::function<void(PageRunner&)> preparePage,
                       std::shared_ptr<const std::atomic<bool>> cancelled)
    : cancelled_(std::move(cancelled)),
      thread_([this, &application, preparePage = std::move(preparePage)] { serve(application, preparePage); }) {}

BesidePage::~BesidePage() {
  {
    const automation::MutexLock lock(mutex_);
    closing_ = true;
  }
  jobGiven_.notify_one();
}

bool BesidePage::start(Job job) {
  {
    automation::MutexLock lock(mutex_);
    while (state_ == State::Starting) lock.wait(changed_);
    if (state_ == State::Failed) return false;
    job_ = std::move(job);
    cut_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    error_ = nullptr;
  }
  // Once the lock is let go, so that the thread does not wake only to wait
  // for it.
  jobGiven_.notify_one();
  return true;
}

void BesidePage::cutShort() noexcept {
  const automation::MutexLock lock(mutex_);
  if (cut_) *cut_ = true;
}

std::exception_ptr BesidePage::awaitEnd() noexcept {
  automation::MutexLock lock(mutex_);
  while (running_) {
    if (lock.waitFor(changed_, kCancelLook) == std::cv_status::timeout && cancelled_ && *cancelled_ && cut_) {
      *cut_ = true;
    }
  }
  return std::exchange(error_, nullptr);
}

void BesidePage::serve(const host::WebApplication& application, const std::function<void(PageRunner&)>& preparePage) {
  std::optional<PageRunner> page;
  try {
    page.emplace(application, component::kProgId, host::Binding::Bound);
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
      // Read by each request object as the job's calls make it.
      page->page().requestSettings().cancelled = cut_;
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
