// PageRequest: what a script page sees of the request that runs it, with
// the query and the form already decoded. It holds no HTTP library type, so
// the engine runs pages for any server (and for tests without one).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevrak::web::script {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct PageRequest {
  std::string method = "GET";
  std::string path = "/";   // the page's address, without the query
  std::string queryString;  // as sent, after "?"
  NamedValues query;        // decoded, in order
  NamedValues form;         // a POSTed form, decoded
  NamedValues headers;      // names as sent
  std::string remoteAddress;
  int remotePort = 0;
  std::string serverName;  // the Host header without its port, else the listening address
  int serverPort = 0;
  std::optional<std::string> sessionId;  // from the session cookie
};

// The first value of name (ASCII case ignored), or nullopt.
std::optional<std::string> firstValue(const NamedValues& values, std::string_view name);

}  // namespace tevrak::web::script
