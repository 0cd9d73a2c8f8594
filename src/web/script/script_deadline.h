// ScriptDeadline: when the script of one heap must stop. The engine checks
// it every so many instructions (Duktape's execution-time check, built in
// for us: duktape.cmake); once it answers yes the engine keeps throwing
// until the script has left every try/catch and finally, so a page cannot
// catch its way past it. A watchdog (script_watchdog.h) marks it expired by
// the clock; the heap's next allocation then makes the engine check at its
// next instruction, so a script that spends its time inside the engine's
// own functions (a join, say) stops at its time too; our native functions
// refuse to start once it has expired, and if the script runs on a while
// after that, the heap refuses to grow. Native calls already
// running (a fetch, say) are not cut short; they end on their own time-outs.
#pragma once

#include <atomic>
#include <chrono>

namespace tevrak::web::script {

enum class StopReason { None, TimedOut, Ended, OutOfMemory };

class ScriptDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Arms the deadline for a script that starts now.
  void start(Clock::duration limit) noexcept;
  // Stops the running script as soon as it runs again (Response.End).
  void end() noexcept { ended_.store(true, std::memory_order_relaxed); }
  // The time is up (the watchdog's call).
  void expire() noexcept { expired_.store(true, std::memory_order_relaxed); }
  bool expired() const noexcept { return expired_.load(std::memory_order_relaxed); }
  // Expired a while ago and still running (inside one long function of the
  // engine's own): the heap then refuses to grow, so that the function ends.
  void starve() noexcept { starved_.store(true, std::memory_order_relaxed); }
  bool starved() const noexcept { return starved_.load(std::memory_order_relaxed); }
  // When the running script must stop; the clock's end when it need not.
  Clock::time_point at() const noexcept { return Clock::time_point(Clock::duration(deadline_.load())); }
  void clear() noexcept;

  // Checked by the engine; StopReason::None lets the script run on.
  StopReason reason() const noexcept;

 private:
  std::atomic<Clock::rep> deadline_{Clock::duration::max().count()};
  std::atomic<bool> ended_{false};
  std::atomic<bool> expired_{false};
  std::atomic<bool> starved_{false};
};

}  // namespace tevrak::web::script
