// The local web server's request parser on received bytes: where the head
// ends lies inside them and does not move when more bytes follow; a parsed
// head has a path that starts with "/" or is "*" (or, for CONNECT, a port
// and an empty path), a host in lower case
// without line breaks, and header names and values without line breaks or
// NULs.
#include <string>

#include "fuzz_check.h"
#include "request_parser.h"

namespace {

using tevrak::fuzz::check;
namespace internal = tevrak::localweb::internal;

bool hasLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view received = tevrak::fuzz::asText(data, size);
  (void)internal::couldBeRequest(received);
  const auto headEnd = internal::findHeadEnd(received);
  if (!headEnd) return 0;
  check(*headEnd <= received.size(), "the head ends past the bytes received");
  const std::string longer = std::string(received) + "GET / HTTP/1.1\r\n\r\n";
  check(internal::findHeadEnd(longer) == headEnd, "the end of the head moved when more bytes came");
  const auto request = internal::parseRequestHead(received.substr(0, *headEnd));
  if (!request) return 0;
  if (request->method == "CONNECT") {
    check(request->path.empty() && request->port && !request->host.empty(), "a CONNECT without host and port",
          request->target);
  } else {
    check(request->path == "*" || request->path.starts_with('/'), "a path that does not start with /", request->path);
  }
  check(!hasLineBreak(request->host), "a host with a line break", request->host);
  for (char c : request->host) check(!(c >= 'A' && c <= 'Z'), "a host not in lower case", request->host);
  for (const auto& [name, value] : request->headers) {
    check(!name.empty() && !hasLineBreak(name) && !hasLineBreak(value), "a header with a line break", name);
  }
  (void)internal::wantsKeepAlive(*request);
  return 0;
}
