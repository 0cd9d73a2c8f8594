// ResponseWriter: what a request handler of the local web server uses to
// answer. Besides ordinary responses it can misbehave on purpose (stall,
// trickle, drop the connection, break the chunked framing), because a
// stand-in for real web sites must also stand in for broken ones.
//
// Every wait in here ends early when the server stops, and every write to a
// client that has gone away is dropped silently: a handler never sees a
// network error and never blocks the server's shutdown.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "localweb/served_request.h"

namespace tevrak::localweb {

namespace internal {
class StreamSocket;
}

struct Response {
  int status = 200;
  std::string reason = "OK";
  // Sent in this order. Content-Length is added from the body unless the
  // list already has Content-Length or Transfer-Encoding.
  HeaderList headers;
  std::string body;
  // How long to wait before the first byte goes out.
  std::chrono::milliseconds delay{0};
};

enum class ChunkedEnding {
  Complete,  // the last chunk and the end of the message, as it should be
  BadSize,   // a chunk size line that is not hexadecimal, then the connection closes
  Cut,       // the connection closes before the last chunk
};

enum class CloseStyle {
  Graceful,  // the client reads the end of the stream
  Reset,     // the client gets a TCP reset
};

class ResponseWriter {
 public:
  // Made by the server for each request; the socket outlives the writer.
  ResponseWriter(internal::StreamSocket& socket, bool keepAlive) noexcept;
  ResponseWriter(const ResponseWriter&) = delete;
  ResponseWriter& operator=(const ResponseWriter&) = delete;

  // The whole response: head, then body.
  void send(const Response& response);
  // Only the status line and headers of `response` (after its delay), with
  // the Content-Length its body would have; the body is left to the handler.
  void sendHead(const Response& response);
  // The body of `response` in chunked encoding, in pieces of chunkSize bytes.
  void sendChunked(const Response& response, std::size_t chunkSize, ChunkedEnding ending);
  // Bytes exactly as given, with no framing.
  void sendRaw(std::string_view bytes);
  // One byte at a time, `interval` before each.
  void trickle(std::string_view bytes, std::chrono::milliseconds interval);
  // Waits; false when the server began to stop first.
  bool pause(std::chrono::milliseconds duration);
  // Reads and drops whatever the client sends until it closes the connection
  // or the server stops, then closes.
  void stall();
  // Ends the connection now; no further request is read from it.
  void close(CloseStyle style = CloseStyle::Graceful);

  bool isOpen() const noexcept { return open_; }
  // Whether anything has been written: the server answers 500 for a handler
  // that returns without a word.
  bool hasWritten() const noexcept { return written_; }
  // Whether the server may read another request from this connection.
  bool keepsAlive() const noexcept { return open_ && keepAlive_; }

 private:
  void write(std::string_view bytes);
  bool waitBeforeAnswering(std::chrono::milliseconds delay);

  internal::StreamSocket& socket_;
  bool keepAlive_;
  bool open_ = true;
  bool written_ = false;
};

}  // namespace tevrak::localweb
