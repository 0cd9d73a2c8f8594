// RetryMark: marks the nested kz call of a retry, which may not retry again.
// The nested call comes back into the component on the same thread (the
// class is apartment-threaded), so a per-thread mark set around it is seen
// by that call alone; pages on other threads see only the shared variable.
#pragma once

namespace tevrak::metrics {

class RetryMark {
 public:
  RetryMark() noexcept : previous_(active_) { active_ = true; }
  ~RetryMark() { active_ = previous_; }
  RetryMark(const RetryMark&) = delete;
  RetryMark& operator=(const RetryMark&) = delete;

  // Whether the calling code runs inside a retry's nested call.
  static bool isActive() noexcept { return active_; }

 private:
  static inline thread_local bool active_ = false;
  bool previous_;
};

}  // namespace tevrak::metrics
