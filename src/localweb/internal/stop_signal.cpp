#include "stop_signal.h"

#include <sys/eventfd.h>

#include "posix_error.h"

namespace tevrak::localweb::internal {

StopSignal::StopSignal() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!descriptor_) throw posixError("eventfd");
}

void StopSignal::raise() noexcept {
  raised_ = true;
  // Nobody ever reads the counter, so the descriptor stays readable for
  // every poll that includes it from now on.
  ::eventfd_write(descriptor_.get(), 1);
}

}  // namespace tevrak::localweb::internal
