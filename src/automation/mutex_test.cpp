#include "automation/mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace tevrak::automation {
namespace {

struct Flag {
  Mutex mutex;
  std::condition_variable changed;
  bool raised GUARDED_BY(mutex) = false;
};

// Whether another thread can take the mutex now.
bool freeForAnotherThread(Mutex& mutex) {
  bool taken = false;
  std::thread([&] {
    if (mutex.try_lock()) {
      taken = true;
      mutex.unlock();
    }
  }).join();
  return taken;
}

// Were the mutex kept during the wait, the other thread could never raise
// the flag and the wait would not end.
TEST(MutexLockTest, AWaitReleasesTheMutexAndHoldsItAgainOnReturn) {
  Flag flag;
  MutexLock lock(flag.mutex);
  std::jthread raiser([&flag] {
    const MutexLock raiserLock(flag.mutex);
    flag.raised = true;
    flag.changed.notify_all();
  });
  while (!flag.raised) lock.wait(flag.changed);
  EXPECT_FALSE(freeForAnotherThread(flag.mutex));
}

TEST(MutexLockTest, TimedWaitsWithoutNotificationTimeOutHoldingTheMutex) {
  Flag flag;
  {
    MutexLock lock(flag.mutex);
    // A spurious wakeup returns no_timeout.
    while (lock.waitFor(flag.changed, std::chrono::milliseconds(1)) == std::cv_status::no_timeout) {
    }
    EXPECT_EQ(lock.waitUntil(flag.changed, std::chrono::steady_clock::now()), std::cv_status::timeout);
    EXPECT_FALSE(freeForAnotherThread(flag.mutex));
  }
  EXPECT_TRUE(freeForAnotherThread(flag.mutex));
}

}  // namespace
}  // namespace tevrak::automation
