#include "web/shutdown_signals.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "automation/automation_error.h"

namespace tevrak::web {

ShutdownSignals::ShutdownSignals(std::function<void()> onFirstSignal) : onFirstSignal_(std::move(onFirstSignal)) {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  if (int error = ::pthread_sigmask(SIG_BLOCK, &signals_, &previous_); error != 0)
    throw automation::AutomationError::failure(std::string("pthread_sigmask: ") + std::strerror(error));
  watcher_ = std::jthread([this](std::stop_token stop) { watch(stop); });
}

ShutdownSignals::~ShutdownSignals() {
  watcher_.request_stop();
  watcher_.join();
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void ShutdownSignals::watch(std::stop_token stop) {
  // Wakes now and then to see whether it should end; a signal ends the wait at once.
  const timespec wake{0, 200'000'000};
  bool signalled = false;
  while (!stop.stop_requested()) {
    int signal = ::sigtimedwait(&signals_, nullptr, &wake);
    if (signal < 0) continue;  // EAGAIN (the wake) or EINTR
    if (signalled) std::_Exit(130);
    signalled = true;
    onFirstSignal_();
  }
}

}  // namespace tevrak::web
