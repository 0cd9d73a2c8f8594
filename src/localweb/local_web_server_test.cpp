/*
 * Drives a real server over loopback TCP with hand-written bytes and checks what comes back, so
 * framing, refusals and shutdown are tested as a client meets them. RawClient collects received
 * bytes in a buffer and cuts responses off its front; several tests then ask whether the stream
 * ended with nothing left over. Where a test depends on a handler already running, a latch holds
 * the test back until it is.
 */
#include "localweb/local_web_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <latch>
#include <stdexcept>
#include <string>

#include "file_descriptor.h"

namespace tevrak::localweb {
namespace {

// A plain socket client, so the tests control every byte sent. Reads give up
// after a few seconds, which bounds each test even when the server misbehaves.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!socket_) throw std::runtime_error("socket failed");
    const timeval limit{5, 0};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("connect failed");
    }
  }

  void send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE
    // that would end the test program. A short count is a failure too, since no caller sends the
    // rest.
    if (::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("send failed: " + std::string(std::strerror(errno)));
    }
  }

  // One response framed by Content-Length; empty when the connection ends first.
  std::string readResponse() {
    std::size_t headEnd;
    // Searches before receiving, because the recv for an earlier response may already have brought
    // this one in with it.
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) return {};
    }
    headEnd += 4;
    std::size_t length = 0;
    // A match past the head is ignored, so the same words in a body are not taken for a length. 16
    // is the length of the searched text, and stoul stops at the CR after the digits. Without the
    // header the length stays 0 and the head alone is the response, as with the 200 answer to
    // CONNECT.
    if (const auto at = buffer_.find("Content-Length: "); at != std::string::npos && at < headEnd) {
      length = std::stoul(buffer_.substr(at + 16));
    }
    while (buffer_.size() < headEnd + length) {
      if (!receive()) return {};
    }
    std::string response = buffer_.substr(0, headEnd + length);
    // Keeps what follows this response for the next call, which pipelined requests need.
    buffer_.erase(0, headEnd + length);
    return response;
  }

  // True when the server has closed the connection (and sent nothing more).
  bool closedByServer() { return !receive() && buffer_.empty(); }

 private:
  // Appends the bytes of one recv, which may be part of a response or more than one. The end of
  // the stream, a reset and the timeout all give false.
  bool receive() {
    char chunk[4096];
    const ssize_t count = ::recv(socket_.get(), chunk, sizeof chunk, 0);
    if (count <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
  }

  internal::FileDescriptor socket_;
  std::string buffer_;
};

// Puts the server's view of a request into the body: host one.test and path /a on the first
// connection give "one.test /a #1".
void echoHostAndPath(const ServedRequest& request, ResponseWriter& writer) {
  Response response;
  response.body = request.host + " " + request.path + " #" + std::to_string(request.connectionId);
  writer.send(response);
}

TEST(LocalWebServerTest, ServesRequestsOneAfterAnotherOnAKeptAliveConnection) {
  LocalWebServer server(echoHostAndPath);
  RawClient client(server.port());
  // Two requests written at once: the second must wait in the buffer, not be lost.
  client.send("GET http://one.test/a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\nHost: two.test:99\r\n\r\n");
  // The blank line in the searched text ties the match to the start of the body. Both answers
  // carry #1 because they share a connection, and the port of two.test:99 is not part of the host.
  EXPECT_NE(client.readResponse().find("\r\n\r\none.test /a #1"), std::string::npos);
  EXPECT_NE(client.readResponse().find("\r\n\r\ntwo.test /b #1"), std::string::npos);
  client.send("GET /c HTTP/1.1\r\nHost: three.test\r\nConnection: close\r\n\r\n");
  EXPECT_NE(client.readResponse().find("\r\n\r\nthree.test /c #1"), std::string::npos);
  EXPECT_TRUE(client.closedByServer());

  RawClient second(server.port());
  second.send("GET /d HTTP/1.1\r\nHost: four.test\r\n\r\n");
  // Connection ids count up from 1, so this client gets #2 however many requests the first one
  // sent.
  EXPECT_NE(second.readResponse().find("four.test /d #2"), std::string::npos);
}

TEST(LocalWebServerTest, AnswersWhatTheHandlerCannot) {
  LocalWebServer server([](const ServedRequest& request, ResponseWriter& writer) {
    if (request.path == "/throw") throw std::runtime_error("boom");
    if (request.path == "/silent") return;
    echoHostAndPath(request, writer);
  });
  // The request is a std::string because one is built at run time: its pair must own the 70000
  // filler bytes until the loop sends them.
  const std::pair<std::string, std::string_view> cases[] = {
      {"GET /throw HTTP/1.1\r\n\r\n", "HTTP/1.1 500 Internal Server Error"},
      {"GET /silent HTTP/1.1\r\n\r\n", "HTTP/1.1 500 Internal Server Error"},
      {"GET nonsense\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      // No TLS identity, so no tunnel.
      {"CONNECT secure.test:443 HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      {"GET / HTTP/1.1\r\nX: " + std::string(70000, 'x') + "\r\n\r\n", "HTTP/1.1 431"},
  };
  for (const auto& [request, status] : cases) {
    // Each case needs its own connection, since each of these answers is followed by a close.
    RawClient client(server.port());
    client.send(request);
    const std::string response = client.readResponse();
    EXPECT_TRUE(response.starts_with(status)) << request.substr(0, 40) << " -> " << response;
    EXPECT_TRUE(client.closedByServer()) << request.substr(0, 40);
  }
  RawClient client(server.port());
  client.send("GET /throw HTTP/1.1\r\n\r\n");
  // The exception's text is part of the 500 answer.
  EXPECT_NE(client.readResponse().find("boom"), std::string::npos);
}

TEST(LocalWebServerTest, OpensATunnelOnlyForAClientThatWaitsForTheAnswer) {
  ServerOptions options;
  options.tls = std::make_shared<const TlsIdentity>(std::vector<std::string>{"secure.test"});
  LocalWebServer server(echoHostAndPath, options);
  EXPECT_TRUE(options.tls->authorityPem().starts_with("-----BEGIN CERTIFICATE-----\n"));
  // The handshake sent with the request would be lost under the tunnel's answer.
  RawClient early(server.port());
  early.send("CONNECT secure.test:443 HTTP/1.1\r\n\r\n\x16\x03\x01\x00\x05hello");
  EXPECT_TRUE(early.readResponse().starts_with("HTTP/1.1 400 Bad Request"));
  EXPECT_TRUE(early.closedByServer());
  // A client that waits is answered, then the server expects TLS: plain text
  // ends the connection.
  RawClient waiting(server.port());
  waiting.send("CONNECT secure.test:443 HTTP/1.1\r\n\r\n");
  // Compared as a whole, so an added header such as Content-Length would fail here.
  EXPECT_EQ(waiting.readResponse(), "HTTP/1.1 200 Connection Established\r\n\r\n");
  waiting.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(waiting.closedByServer());
}

TEST(LocalWebServerTest, StoppingEndsAHandshakeThatNeverComes) {
  ServerOptions options;
  options.tls = std::make_shared<const TlsIdentity>(std::vector<std::string>{"secure.test"});
  // Held by pointer so that the test can run the destructor while the client is still connected.
  auto server = std::make_unique<LocalWebServer>(echoHostAndPath, options);
  RawClient silent(server->port());
  silent.send("CONNECT secure.test:443 HTTP/1.1\r\n\r\n");
  // Once this answer has arrived, the handshake is what the server waits for next.
  EXPECT_EQ(silent.readResponse(), "HTTP/1.1 200 Connection Established\r\n\r\n");
  server.reset();  // hangs here, until the test times out, if the handshake's wait ignores the stop
  EXPECT_TRUE(silent.closedByServer());
}

TEST(LocalWebServerTest, StoppingEndsHandlersThatStallOrTrickle) {
  // Declared before the server, because the handler threads use it by reference until the server
  // is gone.
  std::latch entered(3);
  auto server = std::make_unique<LocalWebServer>([&](const ServedRequest& request, ResponseWriter& writer) {
    entered.count_down();
    if (request.path == "/stall") writer.stall();
    if (request.path == "/trickle") writer.trickle("0123456789", std::chrono::hours(1));
    if (request.path == "/delay") {
      Response late;
      late.delay = std::chrono::hours(1);
      writer.send(late);
    }
  });
  RawClient stalled(server->port());
  RawClient trickled(server->port());
  RawClient delayed(server->port());
  stalled.send("GET /stall HTTP/1.1\r\n\r\n");
  trickled.send("GET /trickle HTTP/1.1\r\n\r\n");
  delayed.send("GET /delay HTTP/1.1\r\n\r\n");
  // Without this wait the server could stop before a handler had begun, and its wait would go
  // untested.
  entered.wait();
  server.reset();  // hangs here, until the test times out, if a wait ignores the stop
  // Trickling pauses before its first byte and the delayed answer before its head, so no client
  // has received anything when the stop comes, and the empty buffer closedByServer asks for can be
  // expected.
  EXPECT_TRUE(stalled.closedByServer());
  EXPECT_TRUE(trickled.closedByServer());
  EXPECT_TRUE(delayed.closedByServer());
}

TEST(LocalWebServerTest, RefusesConnectionsBeyondItsLimit) {
  std::latch entered(1);
  LocalWebServer server(
      [&](const ServedRequest&, ResponseWriter& writer) {
        entered.count_down();
        writer.stall();
      },
      ServerOptions{.maxConnections = 1, .tls = nullptr});
  RawClient first(server.port());
  first.send("GET / HTTP/1.1\r\n\r\n");
  entered.wait();
  // The first connection's thread is still stalling, so the server counts 1 live connection
  // against a limit of 1 and refuses this one.
  RawClient second(server.port());
  EXPECT_TRUE(second.readResponse().starts_with("HTTP/1.1 503 Service Unavailable"));
}

}  // namespace
}  // namespace tevrak::localweb
