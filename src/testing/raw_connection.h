// RawConnection: a TCP connection to a test's server on loopback that sends
// exactly the bytes it is given, for the requests no HTTP client would send
// (a head that never ends, a body shorter than its length, a target with a
// backslash). Every read waits at most its read time, so a server that
// never answers fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "automation/unique_handle.h"

namespace tevrak::testing {

namespace internal_raw {
void closeSocket(int socket) noexcept;
}

class RawConnection {
 public:
  // Connects to 127.0.0.1:port from the loopback address from (another
  // 127.x.y.z is another client to the server). Throws AutomationError.
  explicit RawConnection(int port, const std::string& from = "127.0.0.1",
                         std::chrono::milliseconds readTime = std::chrono::seconds(30));

  // False when the server has closed or reset the connection.
  bool send(std::string_view bytes);
  // Tells the server that no more bytes come (a half close).
  void endSending();
  // What comes until the server closes (or the read time passes); the
  // bytes read so far when it does.
  std::string readToEnd();
  // One answer with a Content-Length body, or what came before the
  // connection ended.
  std::string readAnswer();
  // Whether the server has closed the connection (at its end or reset).
  bool closedByServer();

 private:
  automation::UniqueHandle<int, internal_raw::closeSocket, -1> socket_;
  std::string pending_;
};

// The status of an answer's first line ("HTTP/1.1 413 ..."), or 0.
int statusOf(std::string_view answer);
// The answer's body (after its head).
std::string bodyOf(std::string_view answer);
// A header's value in the answer, or empty.
std::string headerOf(std::string_view answer, std::string_view name);

}  // namespace tevrak::testing
