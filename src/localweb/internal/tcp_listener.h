// TcpListener: a listening socket on 127.0.0.1 on a port the system picks.
#pragma once

#include <cstdint>
#include <optional>

#include "file_descriptor.h"
#include "stop_signal.h"

namespace tevrak::localweb::internal {

class TcpListener {
 public:
  // Bound and listening on return; throws AutomationError naming the call.
  TcpListener();
  std::uint16_t port() const noexcept { return port_; }
  // Waits for the next connection; nothing once the server stops.
  std::optional<FileDescriptor> accept(const StopSignal& stop);

 private:
  FileDescriptor descriptor_;
  std::uint16_t port_ = 0;
};

}  // namespace tevrak::localweb::internal
