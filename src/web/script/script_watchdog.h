// ScriptWatchdog: keeps a script's time by the clock. Armed for a run, it
// waits on a thread of its own until the run's deadline and marks it
// expired; the engine's thread sees the mark at its next allocation or
// native call, not only after its usual count of instructions (the engine
// may be deep in one of its own functions when the time comes, and a count
// of instructions says nothing of time). A run still going a while later is
// starved: its heap grows no more, so even one long function ends.
#pragma once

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

  // From the thread that then runs the script, until disarm().
  void arm(ScriptDeadline& deadline) EXCLUDES(mutex_);
  // Returns once the watchdog no longer touches the deadline.
  void disarm() EXCLUDES(mutex_);

 private:
  void watch() EXCLUDES(mutex_);

  automation::Mutex mutex_;
  std::condition_variable changed_;
  ScriptDeadline* deadline_ GUARDED_BY(mutex_) = nullptr;
  bool ending_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace tevrak::web::script
