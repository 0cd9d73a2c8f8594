/*
 * Holds the stop state of one heap's script in atomics, since the watchdog sets some of them while
 * the script runs. start arms a run and clear disarms it; both reset every flag, so nothing
 * carries over to the next page. reason folds flags and clock into one answer, which
 * tevrakScriptShouldStop joins with the memory state for the engine.
 */
#include "web/script/script_deadline.h"

#include "web/script/engine_heap_data.h"

namespace tevrak::web::script {

void ScriptDeadline::start(Clock::duration limit) noexcept {
  ended_.store(false, std::memory_order_relaxed);
  expired_.store(false, std::memory_order_relaxed);
  starved_.store(false, std::memory_order_relaxed);
  // The check below subtracts first, because now + limit could itself overflow.
  auto now = Clock::now().time_since_epoch();
  // A limit beyond the clock's range means none.
  auto deadline = limit > Clock::duration::max() - now ? Clock::duration::max() : now + limit;
  deadline_.store(deadline.count(), std::memory_order_relaxed);
}

void ScriptDeadline::clear() noexcept {
  ended_.store(false, std::memory_order_relaxed);
  expired_.store(false, std::memory_order_relaxed);
  starved_.store(false, std::memory_order_relaxed);
  deadline_.store(Clock::duration::max().count(), std::memory_order_relaxed);
}

StopReason ScriptDeadline::reason() const noexcept {
  // Ended comes first, so a page that called Response.End as its time ran out counts as ended, not
  // timed out.
  if (ended_.load(std::memory_order_relaxed)) return StopReason::Ended;
  if (expired()) return StopReason::TimedOut;
  if (Clock::now().time_since_epoch().count() >= deadline_.load(std::memory_order_relaxed)) return StopReason::TimedOut;
  return StopReason::None;
}

}  // namespace tevrak::web::script

// The engine's execution-time check (see duktape.cmake), for the heap whose
// data this is.
int tevrakScriptShouldStop(void* heapData) {
  const auto* data = static_cast<const tevrak::web::script::EngineHeapData*>(heapData);
  return data && (data->deadline.reason() != tevrak::web::script::StopReason::None || data->memory.exhausted()) ? 1 : 0;
}
