// eventually: waits for what a test expects of another thread or process,
// polling, and says whether it came before the limit, so that no test
// sleeps a fixed time nor hangs.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tevrak::testing {

inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                       std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace tevrak::testing
