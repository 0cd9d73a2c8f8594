// ScriptWatchdog: stops a script by the clock. Armed for a run, it waits on
// a thread of its own until the run's deadline; then it marks the deadline
// expired and, until it is disarmed, keeps telling the engine to check at
// its next instruction (the engine may be deep in one of its own functions
// when the time comes, and a count of instructions says nothing of time).
#pragma once

#include <duktape.h>

#include <condition_variable>
#include <thread>

#include "automation/mutex.h"
#include "web/script/script_deadline.h"

namespace tevrak::web::script {

class ScriptWatchdog {
 public:
  ScriptWatchdog();
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

  // From the thread that then runs the script on context, until disarm().
  void arm(ScriptDeadline& deadline, duk_context* context) EXCLUDES(mutex_);
  // Returns once the watchdog no longer touches the run.
  void disarm() EXCLUDES(mutex_);

 private:
  void watch() EXCLUDES(mutex_);

  automation::Mutex mutex_;
  std::condition_variable changed_;
  ScriptDeadline* deadline_ GUARDED_BY(mutex_) = nullptr;
  duk_context* context_ GUARDED_BY(mutex_) = nullptr;
  bool ending_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace tevrak::web::script
