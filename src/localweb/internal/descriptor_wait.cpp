#include "descriptor_wait.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tevrak::localweb::internal {

WaitOutcome waitForDescriptor(int descriptor, short events, const StopSignal& stop,
                              std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const std::optional<Clock::time_point> deadline = timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  std::array<pollfd, 2> entries{{{descriptor, events, 0}, {stop.descriptor(), POLLIN, 0}}};
  for (;;) {
    int milliseconds = -1;
    if (deadline) {
      milliseconds = static_cast<int>(
          std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count()));
    }
    const int ready = ::poll(entries.data(), entries.size(), milliseconds);
    if (ready < 0 && errno == EINTR) continue;  // the deadline above keeps the wait bounded
    if (ready < 0 || entries[1].revents != 0) return WaitOutcome::Stopped;
    return ready == 0 ? WaitOutcome::TimedOut : WaitOutcome::Ready;
  }
}

}  // namespace tevrak::localweb::internal
