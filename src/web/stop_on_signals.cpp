/*
 * Links the signal thread to a running server through a pointer and a flag under one lock, so a
 * signal either stops the server or prevents its start.
 */
#include "web/stop_on_signals.h"

namespace tevrak::web {

StopOnSignals::StopOnSignals()
    : signals_([this] {
        const automation::MutexLock guard(mutex_);
        signalled_ = true;
        if (running_) running_->stop();
      }) {}

void StopOnSignals::run(WebServer& server) {
  {
    const automation::MutexLock guard(mutex_);
    if (signalled_) return;
    running_ = &server;
  }
  server.run();
  // Waits for a stop() still under way on the signal thread, which holds this lock while it uses
  // the server.
  const automation::MutexLock guard(mutex_);
  running_ = nullptr;
}

}  // namespace tevrak::web
