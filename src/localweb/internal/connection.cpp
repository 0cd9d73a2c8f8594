#include "connection.h"

#include <array>
#include <charconv>
#include <exception>
#include <string>
#include <variant>

#include "request_parser.h"
#include "stream_socket.h"

namespace tevrak::localweb::internal {

namespace {

constexpr std::size_t kMaxHeadSize = 64 * 1024;
constexpr std::size_t kMaxBodySize = 16 * 1024 * 1024;

// A request the server answers itself, without the handler.
struct Rejection {
  int status;
  std::string reason;
};
struct ConnectionEnded {};
using ReadOutcome = std::variant<ServedRequest, Rejection, ConnectionEnded>;

class RequestReader {
 public:
  explicit RequestReader(StreamSocket& socket) : socket_(socket) {}

  ReadOutcome next() {
    std::optional<std::size_t> headEnd;
    // A head already in the buffer is used without touching the socket; waiting first would stall
    // a client that sent two requests at once and now expects both answers.
    while (!(headEnd = findHeadEnd(received_))) {
      if (received_.size() > kMaxHeadSize) return Rejection{431, "Request Header Fields Too Large"};
      if (!couldBeRequest(received_)) return Rejection{400, "Bad Request"};
      if (!receiveMore()) return ConnectionEnded{};
    }
    // The read that completes a head can also push it over the limit: 65,000 bytes pass the check
    // above, the next read adds up to 16,384, and a head ending at 70,000 is turned down here.
    if (*headEnd > kMaxHeadSize) return Rejection{431, "Request Header Fields Too Large"};
    std::optional<ServedRequest> request = parseRequestHead(std::string_view(received_).substr(0, *headEnd));
    received_.erase(0, *headEnd);
    if (!request) return Rejection{400, "Bad Request"};
    // Must come before any body is read: without decoding the transfer coding, the end of the body
    // is unknown, and its bytes would be taken for the next request.
    if (request->header("Transfer-Encoding")) return Rejection{501, "Not Implemented"};
    std::size_t bodySize = 0;
    if (const auto length = request->header("Content-Length")) {
      const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), bodySize);
      // The whole value has to be digits: "12abc" stops early, while "-1", an empty value and a
      // number too big for size_t report an error. All of them give 400, not 413.
      if (error != std::errc{} || end != length->data() + length->size()) return Rejection{400, "Bad Request"};
      if (bodySize > kMaxBodySize) return Rejection{413, "Content Too Large"};
    }
    while (received_.size() < bodySize) {
      if (!receiveMore()) return ConnectionEnded{};
    }
    // Bytes past the body stay for the next call: with a length of 5 and 30 bytes buffered, 25
    // remain.
    request->body = received_.substr(0, bodySize);
    received_.erase(0, bodySize);
    return std::move(*request);
  }

  // Whether bytes beyond the last request have arrived.
  bool holdsMore() const noexcept { return !received_.empty(); }

 private:
  // False covers the peer's end of stream, a socket error and a raised stop signal alike, since
  // readSome reports each as 0.
  bool receiveMore() {
    std::array<char, 16 * 1024> buffer;
    const std::size_t count = socket_.readSome(buffer);
    received_.append(buffer.data(), count);
    return count > 0;
  }

  StreamSocket& socket_;
  std::string received_;
};

Response plainResponse(int status, std::string reason, std::string body) {
  Response response;
  response.status = status;
  response.reason = std::move(reason);
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Connection", "close"}};
  response.body = std::move(body);
  return response;
}

void reject(StreamSocket& socket, const Rejection& rejection) {
  ResponseWriter writer(socket, false);
  writer.send(plainResponse(rejection.status, rejection.reason, rejection.reason + "\n"));
  writer.close();
}

// The handler runs on the connection's own thread, so this is where its
// exceptions end: the client is told, and the connection closes.
void runHandler(const RequestHandler& handler, const ServedRequest& request, ResponseWriter& writer) {
  std::string failure;
  try {
    handler(request, writer);
  } catch (const std::exception& error) {
    // The prefix keeps failure non-empty even when what() is empty, so an empty string below means
    // that the handler returned normally.
    failure = std::string("The request handler failed: ") + error.what();
  } catch (...) {
    failure = "The request handler failed with an unknown exception";
  }
  if (failure.empty() && writer.hasWritten()) return;
  if (failure.empty()) failure = "The request handler sent no response";
  // Once part of a response is out, a 500 would land in the middle of it, so only the close is
  // left to tell the client.
  if (writer.isOpen() && !writer.hasWritten()) writer.send(plainResponse(500, "Internal Server Error", failure + "\n"));
  writer.close();
}

// CONNECT host:port, which the server answers itself: whatever the host,
// the tunnel ends here, in TLS with the server's own identity. False when
// the connection cannot go on.
bool openTunnel(StreamSocket& socket, const RequestReader& reader, const TlsIdentity* tls) {
  if (!tls || socket.isSecure()) {
    reject(socket, {501, "Not Implemented"});
    return false;
  }
  // A client sends nothing more before it reads the answer; bytes that came
  // early would be lost under the handshake.
  if (reader.holdsMore()) {
    reject(socket, {400, "Bad Request"});
    return false;
  }
  return socket.writeAll("HTTP/1.1 200 Connection Established\r\n\r\n") && socket.startTls(tls->serverContext());
}

}  // namespace

void serveConnection(FileDescriptor descriptor, std::uint64_t connectionId, const StopSignal& stop,
                     const RequestHandler& handler, const TlsIdentity* tls) noexcept {
  StreamSocket socket(std::move(descriptor), stop);
  try {
    RequestReader reader(socket);
    for (;;) {
      ReadOutcome outcome = reader.next();
      if (std::holds_alternative<ConnectionEnded>(outcome)) break;
      if (const auto* rejection = std::get_if<Rejection>(&outcome)) {
        reject(socket, *rejection);
        break;
      }
      auto& request = std::get<ServedRequest>(outcome);
      if (request.method == "CONNECT") {
        if (!openTunnel(socket, reader, tls)) break;
        continue;
      }
      request.connectionId = connectionId;
      request.secure = socket.isSecure();
      ResponseWriter writer(socket, wantsKeepAlive(request));
      runHandler(handler, request, writer);
      if (!writer.keepsAlive()) break;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory while reading a request: this connection is dropped and
    // the server goes on with the others.
    socket.closeWithReset();
    return;
  }
  socket.closeGracefully();
}

void refuseConnection(FileDescriptor descriptor, const StopSignal& stop) noexcept {
  StreamSocket socket(std::move(descriptor), stop);
  socket.writeAll("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // Reading what the client has sent so far keeps the close from becoming a
  // reset that could destroy the answer before the client reads it.
  std::array<char, 4096> scratch;
  while (socket.readAvailable(scratch) > 0) {
  }
  socket.closeAtOnce();
}

}  // namespace tevrak::localweb::internal
