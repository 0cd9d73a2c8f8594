// ScriptDeadline: when the script of one heap must stop. The engine checks
// it every so many instructions (Duktape's execution-time check, built in
// for us: duktape.cmake); once it answers yes the engine keeps throwing
// until the script has left every try/catch and finally, so a page cannot
// catch its way past it. Native calls (a fetch, say) are not cut short; they
// end on their own time-outs and the check fires at the next instruction.
#pragma once

#include <atomic>
#include <chrono>

namespace tevrak::web::script {

enum class StopReason { None, TimedOut, Ended };

class ScriptDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Arms the deadline for a script that starts now.
  void start(Clock::duration limit) noexcept;
  // Stops the running script as soon as it runs again (Response.End).
  void end() noexcept { ended_.store(true, std::memory_order_relaxed); }
  void clear() noexcept;

  // Checked by the engine; StopReason::None lets the script run on.
  StopReason reason() const noexcept;

 private:
  std::atomic<Clock::rep> deadline_{Clock::duration::max().count()};
  std::atomic<bool> ended_{false};
};

}  // namespace tevrak::web::script
