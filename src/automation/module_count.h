// ModuleCount: how many objects and factory locks a loaded library has
// handed out, so that it can answer whether it may be unloaded. Each shared
// library defines its own counter; its objects count on it through their
// Implements base.
#pragma once

#include <atomic>

namespace tevrak::automation {

class ModuleCount {
 public:
  void increment() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  void decrement() noexcept { count_.fetch_sub(1, std::memory_order_acq_rel); }
  long current() const noexcept { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<long> count_{0};
};

}  // namespace tevrak::automation
