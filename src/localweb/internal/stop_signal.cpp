#include "stop_signal.h"

#include <poll.h>
#include <sys/eventfd.h>

#include "posix_error.h"

namespace tevrak::localweb::internal {

StopSignal::StopSignal() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!descriptor_) throw posixError("eventfd");
}

void StopSignal::raise() noexcept {
  // Nobody ever reads the counter, so the descriptor stays readable for
  // every poll that includes it from now on.
  ::eventfd_write(descriptor_.get(), 1);
}

bool StopSignal::raised() const noexcept {
  pollfd entry{descriptor_.get(), POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace tevrak::localweb::internal
