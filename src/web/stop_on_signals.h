// StopOnSignals: a server that SIGINT or SIGTERM stops (shutdown_signals.h).
// Made before any other thread starts; a signal that comes before the
// server runs keeps it from starting.
#pragma once

#include "automation/mutex.h"
#include "web/shutdown_signals.h"
#include "web/web_server.h"

namespace tevrak::web {

class StopOnSignals {
 public:
  // Throws AutomationError when the signal mask cannot be set.
  StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // Runs server until the first signal; returns at once when one came
  // already.
  void run(WebServer& server);

 private:
  automation::Mutex mutex_;
  WebServer* running_ GUARDED_BY(mutex_) = nullptr;
  bool signalled_ GUARDED_BY(mutex_) = false;
  // Last: its thread reads the members above until it stops.
  ShutdownSignals signals_;
};

}  // namespace tevrak::web
