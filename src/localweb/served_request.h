// ServedRequest: one request as the local web server read it off the wire,
// handed to the request handler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevrak::localweb {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ServedRequest {
  std::string method;
  // The request target exactly as on the request line: "/a?b" from a direct
  // client, "http://host:port/a?b" from a client that treats us as its proxy.
  std::string target;
  std::string version;  // "HTTP/1.1"
  // The host name in lower case, from the absolute target or else the Host
  // header; empty when neither names one. IPv6 literals keep their brackets.
  std::string host;
  std::optional<std::uint16_t> port;
  // Path and query, always starting with "/" (or "*"); empty for CONNECT,
  // which the server answers itself.
  std::string path;
  // Every header in wire order, names and values as sent (values trimmed).
  HeaderList headers;
  std::string body;
  // Counts connections from 1 in the order the server accepted them, so a
  // test can tell whether two requests shared a connection.
  std::uint64_t connectionId = 0;
  // Whether it came over TLS, through a CONNECT tunnel to this server.
  bool secure = false;

  // The first header of this name, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
  // The header names in wire order, as sent.
  std::vector<std::string> headerNames() const;
};

}  // namespace tevrak::localweb
