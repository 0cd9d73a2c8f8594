/*
 * Turns a handler's answer into bytes on the connection. Output goes through write(), which does
 * nothing once the writer is closed and closes it when the socket fails, so the other methods can
 * write several times in a row without checking each result.
 */
#include "localweb/response_writer.h"

#include <algorithm>
#include <cstdio>

#include "automation/text_compare.h"
#include "stream_socket.h"

namespace tevrak::localweb {

namespace {

bool hasHeader(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return automation::equalsIgnoringAsciiCase(header.first, name); });
}

std::string formatHead(const Response& response, const HeaderList& extra) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const HeaderList* list : {&response.headers, &extra}) {
    for (const auto& [name, value] : *list) head += name + ": " + value + "\r\n";
  }
  head += "\r\n";
  return head;
}

std::string hexadecimal(std::size_t value) {
  // Two digits for each byte and the final NUL: 17 characters for an 8-byte size_t.
  char buffer[2 * sizeof value + 1];
  std::snprintf(buffer, sizeof buffer, "%zx", value);
  return buffer;
}

}  // namespace

ResponseWriter::ResponseWriter(internal::StreamSocket& socket, bool keepAlive) noexcept
    : socket_(socket), keepAlive_(keepAlive) {}

void ResponseWriter::write(std::string_view bytes) {
  if (!open_) return;
  // Set before the attempt, so a failed write also counts as having answered.
  written_ = true;
  if (!socket_.writeAll(bytes)) close(CloseStyle::Reset);
}

bool ResponseWriter::waitBeforeAnswering(std::chrono::milliseconds delay) {
  if (delay.count() > 0 && !pause(delay)) {
    close(CloseStyle::Reset);
    return false;
  }
  return open_;
}

void ResponseWriter::send(const Response& response) {
  sendHead(response);
  // If the delay was cut short, the writer is closed by now and this drops the body.
  write(response.body);
}

void ResponseWriter::sendHead(const Response& response) {
  if (!waitBeforeAnswering(response.delay)) return;
  HeaderList extra;
  // The comparison ignores case, so a handler's own "content-length" also prevents a second one.
  if (!hasHeader(response.headers, "Content-Length") && !hasHeader(response.headers, "Transfer-Encoding")) {
    extra.emplace_back("Content-Length", std::to_string(response.body.size()));
  }
  write(formatHead(response, extra));
}

void ResponseWriter::sendChunked(const Response& response, std::size_t chunkSize, ChunkedEnding ending) {
  if (!waitBeforeAnswering(response.delay)) return;
  write(formatHead(response, {{"Transfer-Encoding", "chunked"}}));
  const std::string_view body = response.body;
  // A size of 0 would never advance the loop below.
  chunkSize = std::max<std::size_t>(chunkSize, 1);
  // A 10-byte body in chunks of 4 goes out as 4, 4 and 2. An empty body sends no chunk, only the
  // ending.
  for (std::size_t offset = 0; offset < body.size(); offset += chunkSize) {
    const std::string_view chunk = body.substr(offset, chunkSize);
    write(hexadecimal(chunk.size()) + "\r\n");
    write(chunk);
    write("\r\n");
  }
  // Only Complete leaves the connection open for another request.
  switch (ending) {
    case ChunkedEnding::Complete:
      write("0\r\n\r\n");
      return;
    case ChunkedEnding::BadSize:
      write("zz\r\n");
      close();
      return;
    case ChunkedEnding::Cut:
      close();
      return;
  }
}

void ResponseWriter::sendRaw(std::string_view bytes) { write(bytes); }

void ResponseWriter::trickle(std::string_view bytes, std::chrono::milliseconds interval) {
  for (char byte : bytes) {
    // Checked for each byte, because the previous write may have closed the writer.
    if (!open_ || !pause(interval)) return;
    write(std::string_view(&byte, 1));
  }
}

bool ResponseWriter::pause(std::chrono::milliseconds duration) { return socket_.pause(duration); }

void ResponseWriter::stall() {
  if (!open_) return;
  socket_.drainUntilPeerCloses();
  close();
}

void ResponseWriter::close(CloseStyle style) {
  if (!open_) return;
  // The first close decides the style: after a failed write has reset the connection, a later
  // graceful close does nothing.
  open_ = false;
  if (style == CloseStyle::Reset) {
    socket_.closeWithReset();
  } else {
    socket_.closeGracefully();
  }
}

}  // namespace tevrak::localweb
