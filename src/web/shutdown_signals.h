// ShutdownSignals: SIGINT and SIGTERM for a server. They are blocked in
// every thread and taken by one thread of their own, so no worker is ever
// interrupted; the first asks the server to stop (it finishes the requests
// in hand), a second ends the process at once with status 130.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

namespace tevrak::web {

class ShutdownSignals {
 public:
  // Make it before any other thread starts, so that every thread inherits
  // the blocked signals. Throws AutomationError when the mask cannot be set.
  explicit ShutdownSignals(std::function<void()> onFirstSignal);
  // Stops watching and restores the signal mask.
  ~ShutdownSignals();
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

 private:
  void watch(std::stop_token stop);

  sigset_t signals_{};
  sigset_t previous_{};
  std::function<void()> onFirstSignal_;
  std::jthread watcher_;
};

}  // namespace tevrak::web
