// The request and response of one HTTP exchange, as the request object hands
// them to performGet and gets them back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevrak::platform {

// Header fields in the order they are sent or were received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One limit per phase of each request of an exchange; zero or less leaves
// that phase without a limit of its own. The exchange as a whole, redirects
// included, is also bounded by the sum of the limits, so a server that keeps
// sending a byte now and then cannot hold it for ever. The defaults are the
// platform's.
struct HttpTimeouts {
  std::chrono::milliseconds resolve{0};      // looking up the host name
  std::chrono::milliseconds connect{60000};  // TCP connect, proxy tunnel and TLS handshake
  std::chrono::milliseconds send{30000};     // writing the request
  std::chrono::milliseconds receive{30000};  // longest silence while waiting for or reading the response
};

struct HttpRequest {
  std::string url;
  // Sent exactly as given, in this order; nothing else is added but Host.
  HttpHeaders headers;
  HttpTimeouts timeouts;
  // Connect to public addresses only (see platform/public_address.h): for a
  // server that makes requests for the public, so that they cannot reach
  // this machine or its networks.
  bool publicAddressesOnly = false;
  // When set and true, the exchange stops with the cancelled error: for a
  // host whose user no longer wants the answer.
  std::shared_ptr<const std::atomic<bool>> cancelled = nullptr;
  // The largest body accepted, in bytes; nullopt for TEVRAK_MAX_BODY's.
  std::optional<std::uint64_t> maxBody = std::nullopt;
};

// One answer on the way to the final response: a redirect.
struct HttpRedirectHop {
  std::string url;  // the address that answered
  int status = 0;   // 301, 302, 303, 307 or 308
};

// The final response after redirects.
struct HttpResponse {
  int status = 0;
  std::string statusText;  // the reason phrase, e.g. "Not Found"
  HttpHeaders headers;     // in wire order, values without surrounding spaces
  std::string body;        // the bytes as received: no content decoding
  std::string finalUrl;    // the address that gave this response
  // The redirects that led to it, from the requested address on; empty when
  // the requested address answered itself.
  std::vector<HttpRedirectHop> redirects;
};

}  // namespace tevrak::platform
