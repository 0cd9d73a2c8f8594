/*
 * Reads the listen address from text and decides from it whether the server is on loopback and
 * whether page requests keep to public addresses. An address is judged by its text alone; no name
 * is looked up.
 */
#include "web/serve_options.h"

#include <arpa/inet.h>

#include <charconv>

#include "automation/automation_error.h"

namespace tevrak::web {

using automation::AutomationError;

ListenAddress parseListenAddress(std::string_view text) {
  auto invalid = [&] { return AutomationError::invalidArgument("not an address and port: " + std::string(text)); };
  // The last colon, since an IPv6 address has colons of its own: "[::1]:8080" splits into "[::1]"
  // and "8080".
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) throw invalid();
  std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) throw invalid();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    throw invalid();  // an IPv6 address needs its brackets
  }
  ListenAddress address;
  if (!host.empty()) address.host = std::string(host);
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
  // The number must use up the whole text: "80x" stops at the "x" and is refused, as are an empty
  // port and 70000.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || address.port < 0 ||
      address.port > 65535)
    throw invalid();
  return address;
}

bool isLoopbackAddress(std::string_view host) noexcept {
  std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // ::ffff:127.x.x.x
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return text == "localhost";
}

bool keepsToPublicAddresses(const ServeOptions& options) noexcept {
  // An explicit setting wins over both the address and allowPrivate.
  if (options.publicAddressesOnly) return *options.publicAddressesOnly;
  return !isLoopbackAddress(options.listen.host) && !options.allowPrivate;
}

}  // namespace tevrak::web
