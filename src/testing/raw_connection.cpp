/*
 * Speaks to a server through a blocking IPv4 socket and picks HTTP answers apart as plain text.
 * The reading methods share pending_, which holds bytes that have arrived but were not yet
 * returned, so one answer can be read after another on the same connection. statusOf(), bodyOf()
 * and headerOf() need no connection and work on the text that the reading methods return.
 */
#include "testing/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "automation/automation_error.h"
#include "automation/text_compare.h"

namespace tevrak::testing {

namespace internal_raw {
void closeSocket(int socket) noexcept { ::close(socket); }
}  // namespace internal_raw

namespace {

// Port 0 leaves the choice of port to the kernel, which is how the client's own end is bound.
sockaddr_in loopback(const std::string& address, int port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  return where;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& from, std::chrono::milliseconds readTime)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  using automation::AutomationError;
  if (!socket_) throw AutomationError::systemCall("socket", errno);
  timeval wait{};
  // Splits the milliseconds: 1500 become 1 second and 500000 microseconds. A read time of zero
  // would mean no limit at all, as SO_RCVTIMEO defines it.
  wait.tv_sec = static_cast<time_t>(readTime.count() / 1000);
  wait.tv_usec = static_cast<suseconds_t>(readTime.count() % 1000 * 1000);
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Bound before connecting, since this is what sets the client address that the server sees.
  sockaddr_in source = loopback(from, 0);
  if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
    throw AutomationError::systemCall("bind", errno);
  sockaddr_in target = loopback("127.0.0.1", port);
  if (::connect(socket_.get(), reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
    throw AutomationError::systemCall("connect", errno);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Only the sending side closes, so answers can still be read.
void RawConnection::endSending() { ::shutdown(socket_.get(), SHUT_WR); }

std::string RawConnection::readToEnd() {
  std::string text = std::move(pending_);
  pending_.clear();
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::recv(socket_.get(), chunk, sizeof chunk, 0);
    // The end of the stream, an error and a passed read time all end here alike.
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string RawConnection::readAnswer() {
  char chunk[16384];
  for (;;) {
    const std::size_t headEnd = pending_.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      const std::string length = headerOf(pending_.substr(0, headEnd + 4), "Content-Length");
      // The answer's full length: with the blank line at 40 and a Content-Length of 5 it is 40 + 4
      // + 5 = 49. Without that header the length counts as 0 and the answer ends with its head.
      const std::size_t whole = headEnd + 4 + static_cast<std::size_t>(std::atoll(length.c_str()));
      if (pending_.size() >= whole) {
        std::string answer = pending_.substr(0, whole);
        // Bytes beyond this answer stay for the next read.
        pending_.erase(0, whole);
        return answer;
      }
    }
    const ssize_t got = ::recv(socket_.get(), chunk, sizeof chunk, 0);
    if (got <= 0) return std::exchange(pending_, {});
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

// Waits for the close, or until nothing arrives for the read time, which gives false. Bytes that
// come first are kept in pending_ for a later read.
bool RawConnection::closedByServer() {
  char byte;
  for (;;) {
    const ssize_t got = ::recv(socket_.get(), &byte, 1, 0);
    if (got == 0) return true;
    if (got < 0) return errno == ECONNRESET;
    pending_ += byte;
  }
}

int statusOf(std::string_view answer) {
  // In "HTTP/1.1 413" the status is characters 9 to 11, so a shorter answer has none.
  if (!answer.starts_with("HTTP/1.") || answer.size() < 12) return 0;
  return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

std::string bodyOf(std::string_view answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string() : std::string(answer.substr(end + 4));
}

std::string headerOf(std::string_view answer, std::string_view name) {
  std::string_view head = answer.substr(0, answer.find("\r\n\r\n"));
  // Starting at the first line break skips the status line. The first header with the name wins.
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos) {
    const std::size_t start = at + 2;
    const std::size_t end = head.find("\r\n", start);
    // The last header has no line break after it, because head was cut before the blank line.
    const std::string_view line = head.substr(start, end == std::string_view::npos ? head.npos : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && automation::equalsIgnoringAsciiCase(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      return std::string(value);
    }
    at = end;
  }
  return {};
}

}  // namespace tevrak::testing
