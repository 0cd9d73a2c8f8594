// StreamSocket: one accepted connection of the server, in plain text or,
// after startTls, in TLS. Every wait polls the socket together with the
// server's stop signal, so no call outlasts the server. Failures of the peer
// (reset, gone away, a broken TLS record) are not errors here: reads report
// the end of the stream and writes report false.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "file_descriptor.h"
#include "openssl_handles.h"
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
  // Speaks TLS from here on as the server of `context`: the handshake now,
  // then every read and write. False when the handshake fails, the peer
  // goes away or the server stops; the socket is unchanged then. Call it on
  // the connection's own thread, which stops taking SIGPIPE: OpenSSL writes
  // without MSG_NOSIGNAL.
  bool startTls(SSL_CTX* context);
  bool isSecure() const noexcept { return static_cast<bool>(tls_); }

  bool isOpen() const noexcept { return static_cast<bool>(descriptor_); }
  bool stopping() const noexcept { return stop_.raised(); }

 private:
  // Waits for what OpenSSL asked for after `result`; false when the
  // operation failed for good or the wait ended otherwise.
  bool waitForTls(int result, bool mayWait);
  std::size_t receivePlain(std::span<char> buffer);
  // Sends TLS's close_notify when the session is up; nothing otherwise.
  void endTls() noexcept;

  FileDescriptor descriptor_;
  const StopSignal& stop_;
  // Declared after the descriptor it reads and writes, so freed first.
  SslConnection tls_;
};

}  // namespace tevrak::localweb::internal
