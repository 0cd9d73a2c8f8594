#include "web/script/script_watchdog.h"

namespace tevrak::web::script {

namespace {
// How long an expired run may go on before its heap stops growing.
constexpr std::chrono::milliseconds kGrace{250};
}  // namespace

ScriptWatchdog::ScriptWatchdog() : thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
  {
    automation::MutexLock guard(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ScriptWatchdog::arm(ScriptDeadline& deadline) {
  {
    automation::MutexLock guard(mutex_);
    deadline_ = &deadline;
  }
  changed_.notify_all();
}

void ScriptWatchdog::disarm() {
  {
    automation::MutexLock guard(mutex_);
    deadline_ = nullptr;
  }
  changed_.notify_all();
}

void ScriptWatchdog::watch() {
  automation::MutexLock lock(mutex_);
  // Each pass looks again at what is armed: a wait may end early, when the
  // run ends or another begins.
  while (!ending_) {
    if (!deadline_) {
      lock.wait(changed_);
      continue;
    }
    const ScriptDeadline::Clock::time_point at = deadline_->at();
    if (at == ScriptDeadline::Clock::time_point::max()) {  // no time limit
      lock.wait(changed_);
      continue;
    }
    const auto now = ScriptDeadline::Clock::now();
    if (now < at) {
      lock.waitUntil(changed_, at);
    } else if (!deadline_->expired()) {
      deadline_->expire();
    } else if (now < at + kGrace) {
      lock.waitUntil(changed_, at + kGrace);
    } else if (!deadline_->starved()) {
      deadline_->starve();
    } else {
      lock.wait(changed_);  // until the run ends
    }
  }
}

}  // namespace tevrak::web::script
