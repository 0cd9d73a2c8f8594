// StopSignal: tells every thread of the server that it is stopping. It is an
// eventfd that becomes readable once and stays so, which lets each wait poll
// it beside its own socket instead of sleeping.
#pragma once

#include "file_descriptor.h"

namespace tevrak::localweb::internal {

class StopSignal {
 public:
  StopSignal();  // throws AutomationError naming eventfd
  void raise() noexcept;
  bool raised() const noexcept;
  int descriptor() const noexcept { return descriptor_.get(); }

 private:
  FileDescriptor descriptor_;
};

}  // namespace tevrak::localweb::internal
