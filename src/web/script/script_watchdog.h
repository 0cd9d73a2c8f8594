// ScriptWatchdog: stops a script by the clock. Armed for a run, it waits on
// a thread of its own until the run's deadline; then it marks the deadline
// expired and, until it is disarmed, keeps telling the engine to check at
// its next instruction (the engine may be deep in one of its own functions
// when the time comes, and a count of instructions says nothing of time).
#pragma once

#include <duktape.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "web/script/script_deadline.h"

namespace tevrak::web::script {

class ScriptWatchdog {
 public:
  ScriptWatchdog();
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

  // From the thread that then runs the script on context, until disarm().
  void arm(ScriptDeadline& deadline, duk_context* context);
  // Returns once the watchdog no longer touches the run.
  void disarm();

 private:
  void watch(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  ScriptDeadline* deadline_ = nullptr;
  duk_context* context_ = nullptr;
  std::jthread thread_;
};

}  // namespace tevrak::web::script
