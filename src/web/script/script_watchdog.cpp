#include "web/script/script_watchdog.h"

#include "web/script/engine_interrupt.h"

namespace tevrak::web::script {

namespace {
// How often an expired run is told again, until it has stopped.
constexpr std::chrono::milliseconds kAgain{2};
// How long an expired run may go on before its heap stops growing.
constexpr std::chrono::milliseconds kGrace{250};
}  // namespace

ScriptWatchdog::ScriptWatchdog() : thread_([this](std::stop_token stop) { watch(stop); }) {}

ScriptWatchdog::~ScriptWatchdog() {
  thread_.request_stop();
  changed_.notify_all();
}

void ScriptWatchdog::arm(ScriptDeadline& deadline, duk_context* context) {
  {
    std::lock_guard guard(mutex_);
    deadline_ = &deadline;
    context_ = context;
  }
  changed_.notify_all();
}

void ScriptWatchdog::disarm() {
  {
    std::lock_guard guard(mutex_);
    deadline_ = nullptr;
    context_ = nullptr;
  }
  changed_.notify_all();
}

void ScriptWatchdog::watch(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (!deadline_) {
      changed_.wait(lock, stop, [&] { return deadline_ != nullptr; });
      continue;
    }
    ScriptDeadline* watched = deadline_;
    const ScriptDeadline::Clock::time_point at = watched->at();
    if (at == ScriptDeadline::Clock::time_point::max()) {  // no time limit
      changed_.wait(lock, stop, [&] { return deadline_ != watched; });
      continue;
    }
    if (ScriptDeadline::Clock::now() < at) {
      // Woken early when the run ends or another begins.
      changed_.wait_until(lock, stop, at, [&] { return deadline_ != watched || ScriptDeadline::Clock::now() >= at; });
      continue;
    }
    watched->expire();
    if (ScriptDeadline::Clock::now() >= at + kGrace) watched->starve();
    tevrakInterruptSoon(context_);
    changed_.wait_for(lock, stop, kAgain, [&] { return deadline_ != watched; });
  }
}

}  // namespace tevrak::web::script
