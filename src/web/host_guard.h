// HostGuard: the names under which the server answers. A page of another
// site whose name the attacker points at 127.0.0.1 (DNS rebinding) reaches
// the server with that name in its Host header; answering only to the
// server's own names keeps such a page from reading it. Admitted: no Host
// at all (a client that is no browser), "localhost", loopback addresses, the
// address the server listens on, the address the connection came to, and
// the names given (--host). The Host's port is not looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::web {

class HostGuard {
 public:
  HostGuard(std::string_view listenHost, std::vector<std::string> names);

  // hostHeader as it came (empty when absent); localAddress: the address
  // that the request's connection came to.
  bool admits(std::string_view hostHeader, std::string_view localAddress) const;

 private:
  std::string listenHost_;
  std::vector<std::string> names_;  // in lower case
};

// The name or address of a Host header, without its port and the brackets
// of an IPv6 address; nothing when it is no host and port.
std::optional<std::string> hostOfHeader(std::string_view hostHeader);

// Throws AutomationError (invalid argument) unless name is a host name or
// an IP address that --host can take.
std::string checkedHostName(std::string_view name);

}  // namespace tevrak::web
