// StreamSocket: one accepted connection of the server. Every wait polls the
// socket together with the server's stop signal, so no call outlasts the
// server. Failures of the peer (reset, gone away) are not errors here: reads
// report the end of the stream and writes report false.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "file_descriptor.h"
#include "stop_signal.h"

namespace tevrak::localweb::internal {

class StreamSocket {
 public:
  StreamSocket(FileDescriptor descriptor, const StopSignal& stop) noexcept;

  // Waits for bytes and reads some; 0 when the peer closed, on error, or
  // when the server stops.
  std::size_t readSome(std::span<char> buffer);
  // Reads only what has already arrived, without waiting.
  std::size_t readAvailable(std::span<char> buffer);
  // Writes everything; false when the peer is gone or the server stops.
  bool writeAll(std::string_view bytes);
  // Waits without touching the socket; false when the server stops first.
  bool pause(std::chrono::milliseconds duration) const;
  // Reads and drops bytes until the peer closes or the server stops.
  void drainUntilPeerCloses();
  // Sends the end of the stream, gives the peer a moment to close its side
  // (so that unread bytes do not turn the close into a reset), then closes.
  void closeGracefully();
  // Sends the end of the stream and closes without waiting for the peer.
  void closeAtOnce();
  // Closes so that the peer receives a TCP reset.
  void closeWithReset();
  bool isOpen() const noexcept { return static_cast<bool>(descriptor_); }
  bool stopping() const noexcept { return stop_.raised(); }

 private:
  FileDescriptor descriptor_;
  const StopSignal& stop_;
};

}  // namespace tevrak::localweb::internal
