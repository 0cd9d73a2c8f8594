// StopSignal: tells every thread of the server that it is stopping. It is an
// eventfd that becomes readable once and stays so, which lets each wait poll
// it beside its own socket instead of sleeping.
#pragma once

#include <atomic>

#include "file_descriptor.h"

namespace tevrak::localweb::internal {

class StopSignal {
 public:
  StopSignal();  // throws AutomationError naming eventfd
  void raise() noexcept;
  bool raised() const noexcept { return raised_.load(); }
  int descriptor() const noexcept { return descriptor_.get(); }

 private:
  FileDescriptor descriptor_;
  std::atomic<bool> raised_{false};
};

}  // namespace tevrak::localweb::internal
