// HeldConnection: one client connection of the server, owned from its accept
// to its close: the socket, the bytes read from it ahead of the HTTP library
// (the head the connection gate gathered and whatever came behind it), and
// its place in its client's count of connections. Closed when destroyed.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "automation/unique_handle.h"
#include "web/client_connections.h"

namespace tevrak::web {

namespace internal_socket {
inline void closeSocket(int socket) noexcept { ::close(socket); }
}  // namespace internal_socket

using SocketHandle = automation::UniqueHandle<int, internal_socket::closeSocket, -1>;

class HeldConnection {
 public:
  using Clock = std::chrono::steady_clock;

  HeldConnection(SocketHandle socket, ClientConnections::Ticket ticket) noexcept
      : socket_(std::move(socket)), ticket_(std::move(ticket)) {}

  int socket() const noexcept { return socket_.get(); }

  // The bytes read and not yet taken.
  std::string_view unread() const noexcept { return std::string_view(buffer_).substr(taken_); }
  void append(std::string_view bytes) { buffer_.append(bytes); }
  // Takes up to size unread bytes into out; returns how many.
  std::size_t take(char* out, std::size_t size) noexcept;

  // Where the next head ends in unread() (just past its empty line), if it
  // has arrived whole; looks only at the bytes it has not looked at before.
  std::optional<std::size_t> headEnd() noexcept;

  // Answers given on this connection.
  std::size_t answered = 0;
  // When its next head must be whole (set by the gate), or, lingering, when
  // it is closed.
  Clock::time_point headDeadline{};
  // Answered and closing: what the client still sends is read and dropped,
  // so that the answer is not lost to a reset (see ConnectionGate::linger).
  bool lingering = false;
  std::size_t dropped = 0;

 private:
  SocketHandle socket_;
  ClientConnections::Ticket ticket_;
  std::string buffer_;
  std::size_t taken_ = 0;
  std::size_t scanned_ = 0;  // of unread(): no head's end before this
};

}  // namespace tevrak::web
