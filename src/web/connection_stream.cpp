/*
 * Carries one request between the HTTP library and a socket. Reads go through the connection's
 * buffer, so bytes received beyond what the library takes stay there; consumed_ counts what it
 * took, head included, and is measured against the head's length plus the declared body. The
 * waiting is done in poll(), which carries the time limits, while the socket calls themselves do
 * not block. A failed read or write sets failed_, which ends writing and rules out another request
 * on the connection.
 */
#include "web/connection_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace tevrak::web {

namespace {

constexpr std::size_t kReadAhead = 16 * 1024;

// On failure ip and port keep what the caller put in. The numeric flags avoid a name lookup.
void addressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) return;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

}  // namespace

std::optional<std::size_t> declaredLength(const httplib::Request& request) {
  if (!request.has_header("Content-Length")) return std::nullopt;
  const std::string text = request.get_header_value("Content-Length");
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error == std::errc::result_out_of_range) return std::numeric_limits<std::size_t>::max();
  // "12x" stops at the x and an empty text has no digits: neither is a length.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return length;
}

ConnectionStream::ConnectionStream(HeldConnection& connection, const ConnectionLimits& limits, std::size_t headLength)
    : connection_(connection),
      limits_(limits),
      headLength_(headLength),
      bodyDeadline_(Clock::now() + limits.bodyTime) {}

bool ConnectionStream::waitFor(short events, std::chrono::milliseconds longest) const {
  pollfd entry{connection_.socket(), events, 0};
  int result = 0;
  do {
    // A negative timeout would make poll() wait without end, so a time already past becomes 0.
    result = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(longest.count(), 0)));
  } while (result < 0 && errno == EINTR);
  return result > 0 && (entry.revents & events) != 0;
}

bool ConnectionStream::is_readable() const {
  if (!connection_.unread().empty()) return true;
  if (refused_) return false;
  // What is left of one deadline for the whole body, however many reads it takes: 29 s into the
  // default 30 s, it is 1 s.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(bodyDeadline_ - Clock::now());
  return waitFor(POLLIN, std::min(left, limits_.bodyTime));
}

bool ConnectionStream::is_writable() const {
  if (failed_ || !waitFor(POLLOUT, limits_.writeTime)) return false;
  // Writable, but gone if the client has closed its side: a read that would
  // not wait finds the end of its stream, or the socket has failed.
  pollfd entry{connection_.socket(), POLLIN, 0};
  // Nothing to read and no error: the client is merely quiet.
  if (::poll(&entry, 1, 0) <= 0) return true;
  if (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  char byte;
  return ::recv(connection_.socket(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (size == 0) return 0;
  // The head was read ahead whole; what follows it is the body.
  if (refused_ && consumed_ >= headLength_) return -1;
  if (connection_.unread().empty()) {
    if (failed_ || !is_readable()) {
      failed_ = true;
      return -1;
    }
    char chunk[kReadAhead];
    ssize_t got = 0;
    do {
      got = ::recv(connection_.socket(), chunk, sizeof chunk, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      failed_ = true;
      return -1;
    }
    connection_.append(std::string_view(chunk, static_cast<std::size_t>(got)));
  }
  // With a 200-byte head of which 150 are taken, a refused request yields at most 50 more, and
  // then -1.
  std::size_t wanted = size;
  // Never hand the library bytes of a refused body as if they were read.
  if (refused_) wanted = std::min(wanted, headLength_ - consumed_);
  const std::size_t count = connection_.take(ptr, wanted);
  consumed_ += count;
  return static_cast<ssize_t>(count);
}

// Sends all of it or returns -1. The write time starts anew with each wait, so a slow client that
// keeps taking a little is not cut off.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  std::size_t sent = 0;
  while (sent < size && !failed_) {
    const ssize_t count = ::send(connection_.socket(), ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT, limits_.writeTime)) {
      continue;
    } else {
      failed_ = true;
    }
  }
  return failed_ ? -1 : static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  addressOf(connection_.socket(), true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  addressOf(connection_.socket(), false, ip, port);
}

// After a 200-byte head and a Content-Length of 50 this needs exactly 250 bytes consumed. With an
// unknown length it is false, since the end of the body cannot be told from the count.
bool ConnectionStream::reusable() const noexcept {
  return !failed_ && !refused_ && expected_ && consumed_ == headLength_ + *expected_;
}

}  // namespace tevrak::web

namespace tevrak::web {

// Not the mere opposite of reusable(): after a failure both are false.
bool ConnectionStream::bodyUnread() const noexcept {
  return !failed_ && (refused_ || !expected_ || consumed_ < headLength_ + *expected_);
}

}  // namespace tevrak::web
