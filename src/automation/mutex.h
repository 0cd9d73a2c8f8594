// Mutex and MutexLock: std::mutex and its scoped lock, annotated so that
// clang checks at compile time that the data a mutex guards (GUARDED_BY) is
// touched only with it held. Mutex is also a BasicLockable, for code that
// needs one.
//
// MutexLock waits on a condition variable as std::unique_lock does: the
// mutex is released while waiting and held again on return. The analysis
// does not look into predicate lambdas, so waits are loops at the call site:
//   MutexLock lock(mutex_);
//   while (!ready_) lock.wait(changed_);
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

#include "automation/thread_annotations.h"

namespace tevrak::automation {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Until notified, or woken spuriously.
  void wait(std::condition_variable& condition) { condition.wait(lock_); }

  template <typename Rep, typename Period>
  std::cv_status waitFor(std::condition_variable& condition, const std::chrono::duration<Rep, Period>& time) {
    return condition.wait_for(lock_, time);
  }

  template <typename Clock, typename Duration>
  std::cv_status waitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& time) {
    return condition.wait_until(lock_, time);
  }

  // Until ready() holds, the time has passed or a stop is requested;
  // returns ready(). ready() runs with the mutex held but unseen by the
  // analysis: it must not read guarded data.
  template <typename Rep, typename Period, typename Predicate>
  bool waitFor(std::condition_variable_any& condition, std::stop_token stop,
               const std::chrono::duration<Rep, Period>& time, Predicate ready) {
    return condition.wait_for(lock_, std::move(stop), time, std::move(ready));
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tevrak::automation
