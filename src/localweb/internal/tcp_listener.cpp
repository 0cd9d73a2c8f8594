/*
 * Opens a non-blocking IPv4 socket on the loopback address and turns incoming connections into
 * owned descriptors. The constructor does all the setup and learns the port, so a finished object
 * can accept at once. accept() then alternates between waiting for the listener or the stop signal
 * and trying to take one connection.
 */
#include "tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "descriptor_wait.h"
#include "posix_error.h"

namespace tevrak::localweb::internal {

namespace {
sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}
}  // namespace

TcpListener::TcpListener() : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
  if (!descriptor_) throw posixError("socket");
  sockaddr_in address = loopbackAddress(0);
  if (::bind(descriptor_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw posixError("bind");
  if (::listen(descriptor_.get(), SOMAXCONN) != 0) throw posixError("listen");
  socklen_t length = sizeof address;
  // Binding to port 0 let the system choose, so the real port is read back into address.
  if (::getsockname(descriptor_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw posixError("getsockname");
  }
  port_ = ntohs(address.sin_port);
}

std::optional<FileDescriptor> TcpListener::accept(const StopSignal& stop) {
  for (;;) {
    if (waitForDescriptor(descriptor_.get(), POLLIN, stop, std::nullopt) != WaitOutcome::Ready) return std::nullopt;
    // The listener is non-blocking, so if the client left after the wait this fails at once and
    // the loop waits again.
    FileDescriptor connection(::accept4(descriptor_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection) {
      // Handlers that trickle mean one byte per write on the wire.
      const int on = 1;
      ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return connection;
    }
    // Out of descriptors: retry a little later rather than spin on a
    // listener that stays readable.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // With no descriptor to watch, this is a 50 ms sleep that the stop signal can cut short.
      if (waitForDescriptor(-1, 0, stop, std::chrono::milliseconds(50)) == WaitOutcome::Stopped) return std::nullopt;
    }
  }
}

}  // namespace tevrak::localweb::internal
