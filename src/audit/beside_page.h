// BesidePage: a second worker page, on a thread of its own, for one call at
// a time beside its owner's. A page task fetches a partner's robots.txt on
// it while its own page fetches the partner page, so that the two answers
// are waited for together rather than one after the other. The page is
// made, used and released on its thread, as the component's apartment
// threading requires; it has the owner's set-up, and its fetches stop when
// the owner's cancellation is raised or the owner cuts them short.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "automation/mutex.h"
#include "host/page_runner.h"
#include "host/web_application.h"

namespace tevrak::audit {

class BesidePage {
 public:
  using Job = std::function<void(host::PageRunner&)>;

  // Starts the thread, which makes its page; preparePage, when given, sets
  // it up as the owner's own page was. A raised cancelled stops the job in
  // hand once awaitEnd sees it (ten times a second).
  BesidePage(const host::WebApplication& application, std::function<void(host::PageRunner&)> preparePage,
             std::shared_ptr<const std::atomic<bool>> cancelled);
  // After the job in hand, if any, has ended.
  ~BesidePage();
  BesidePage(const BesidePage&) = delete;
  BesidePage& operator=(const BesidePage&) = delete;

  // Hands job to the thread. False when the page could not be made: the
  // job is not run, and the caller runs it on a page of its own. Each true
  // start is followed by awaitEnd before the next start.
  bool start(Job job);
  // Stops the fetches of the started job: one in flight fails within a
  // tenth of a second or so, a later one at once.
  void cutShort() noexcept;
  // Until the started job has ended; what it threw, for the caller to
  // rethrow (null when it ended well).
  [[nodiscard]] std::exception_ptr awaitEnd() noexcept;

 private:
  enum class State { Starting, Ready, Failed };

  void serve(const host::WebApplication& application, const std::function<void(host::PageRunner&)>& preparePage);

  const std::shared_ptr<const std::atomic<bool>> cancelled_;
  automation::Mutex mutex_;
  State state_ GUARDED_BY(mutex_) = State::Starting;
  // The started job's own flag, which its page's request objects watch.
  std::shared_ptr<std::atomic<bool>> cut_ GUARDED_BY(mutex_);
  std::optional<Job> job_ GUARDED_BY(mutex_);  // handed over, not yet taken
  bool running_ GUARDED_BY(mutex_) = false;    // from start until the job has ended
  std::exception_ptr error_ GUARDED_BY(mutex_);
  bool closing_ GUARDED_BY(mutex_) = false;
  std::condition_variable jobGiven_;  // the thread waits on it, with mutex_
  std::condition_variable changed_;   // the owner waits on it, with mutex_
  // Last, so that it is joined before the members it uses go.
  std::jthread thread_;
};

}  // namespace tevrak::audit
