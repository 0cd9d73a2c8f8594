// ConnectionStream: the HTTP library's view of a HeldConnection for one
// request: reads take the bytes read ahead first, then wait on the socket,
// but never past the body's deadline; writes wait for the client at most the
// write time each. A request whose body is refused (over the size limit)
// reads nothing more, so the library answers at once instead of reading the
// body to skip it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "web/connection_limits.h"
#include "web/held_connection.h"

namespace tevrak::web {

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // headLength: the bytes of unread() that are the request's head.
  ConnectionStream(HeldConnection& connection, const ConnectionLimits& limits, std::size_t headLength);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return connection_.socket(); }

  // The rest of the request is not read: it is over the limit.
  void refuseBody() noexcept { refused_ = true; }
  // The body the head declares (Content-Length), to tell whether the
  // library read all of it; unknown (chunked, say) is never "all".
  void expectBody(std::optional<std::size_t> length) noexcept { expected_ = length; }
  // Whether the connection can carry another request: nothing failed, and
  // the whole body was read, so the next byte is the next request's.
  bool reusable() const noexcept;
  // Whether the client may still be sending this request's body.
  bool bodyUnread() const noexcept;

 private:
  bool waitFor(short events, std::chrono::milliseconds longest) const;

  HeldConnection& connection_;
  const ConnectionLimits& limits_;
  const std::size_t headLength_;
  const Clock::time_point bodyDeadline_;
  std::size_t consumed_ = 0;
  std::optional<std::size_t> expected_ = 0;
  bool refused_ = false;
  bool failed_ = false;
};

// The Content-Length of a head as the library reads it, when it is a number
// (and nothing for a head without one); a length that the server cannot
// hold becomes the largest number.
std::optional<std::size_t> declaredLength(const httplib::Request& request);

}  // namespace tevrak::web
