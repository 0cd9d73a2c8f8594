// HeapBudget: the memory one script heap may hold. The engine allocates
// through these functions; past the limit an allocation fails, the engine
// collects garbage and, if that is not enough, throws into the script (an
// "alloc failed" error), so a page that builds ever larger strings ends with an
// error instead of taking the server's memory. A heap still over its limit
// after the engine has collected (the same size refused twice, with no
// success for it between) is exhausted: the script is then stopped as at
// its deadline, so a page that catches the error cannot go on and make the
// engine collect a full heap on every allocation. A script still running a while after its deadline (see
// ScriptDeadline::starved) gets no more memory, so that the engine's own
// long functions end soon.
#pragma once

#include <cstddef>

namespace tevrak::web::script {

class HeapBudget {
 public:
  explicit HeapBudget(std::size_t limit) noexcept : limit_(limit) {}

  std::size_t used() const noexcept { return used_; }
  std::size_t limit() const noexcept { return limit_; }
  // What the heap may still take.
  std::size_t left() const noexcept { return limit_ - used_; }
  bool exhausted() const noexcept { return exhausted_; }
  // For the next script.
  void renew() noexcept {
    exhausted_ = false;
    lastRefused_ = 0;
  }

  // The engine's allocation functions (duk_alloc_function and its two
  // companions); heapData is the engine's heap data (engine_heap_data.h).
  static void* allocate(void* heapData, std::size_t size) noexcept;
  static void* reallocate(void* heapData, void* block, std::size_t size) noexcept;
  static void release(void* heapData, void* block) noexcept;

 private:
  bool take(std::size_t size) noexcept;
  void give(std::size_t size) noexcept { used_ -= size; }

  const std::size_t limit_;
  std::size_t used_ = 0;  // the heap is used by one thread at a time
  std::size_t lastRefused_ = 0;
  bool exhausted_ = false;
};

}  // namespace tevrak::web::script
