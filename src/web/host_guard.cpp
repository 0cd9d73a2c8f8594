/*
 * Decides whether a request's Host header names this server. The header is cut down to a bare
 * lower-case host, which is then tried against the loopback names, the listening and local
 * addresses, and finally the extra names. Addresses are compared as bytes and extra names as text,
 * so both sides have to be in lower case before they meet. A header that does not parse is
 * refused, while an empty one is let in.
 */
#include "web/host_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "web/serve_options.h"

namespace tevrak::web {

namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// An address in the 16 bytes of IPv6, IPv4 as IPv4-mapped, so that the two
// spellings of one address compare equal.
std::optional<std::array<unsigned char, 16>> addressBytes(std::string_view text) {
  std::string copy(text);
  std::array<unsigned char, 16> bytes{};
  in_addr v4{};
  if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(bytes.data() + 12, &v4, 4);
    return bytes;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
    std::memcpy(bytes.data(), &v6, 16);
    return bytes;
  }
  return std::nullopt;
}

bool sameAddress(std::string_view a, std::string_view b) {
  const auto left = addressBytes(a);
  // Without the first test, two texts that are no addresses would compare equal, nullopt to
  // nullopt.
  return left && left == addressBytes(b);
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> hostOfHeader(std::string_view header) {
  std::string_view host = header;
  std::string_view port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For [::1]:8080 the bracket closes at index 4, leaving port ":8080" and host "::1"; anything
    // but a colon after the bracket is refused.
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && !port.starts_with(':')) return std::nullopt;
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
  }
  if (port.starts_with(':')) port.remove_prefix(1);
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (host.empty()) return std::nullopt;
  return lowerCase(host);
}

std::string checkedHostName(std::string_view name) {
  // A colon is no name character, so a name with a port such as example.com:8080 throws, while ::1
  // passes as an address.
  const bool valid = !name.empty() && name.size() <= 253 &&
                     (addressBytes(name) || std::all_of(name.begin(), name.end(), isNameCharacter));
  if (!valid) throw automation::AutomationError::invalidArgument("not a host name or address: " + std::string(name));
  return lowerCase(name);
}

HostGuard::HostGuard(std::string_view listenHost, std::vector<std::string> names)
    : listenHost_(lowerCase(listenHost)), names_(std::move(names)) {
  for (std::string& name : names_) name = lowerCase(name);
}

bool HostGuard::admits(std::string_view hostHeader, std::string_view localAddress) const {
  if (hostHeader.empty()) return true;
  const std::optional<std::string> host = hostOfHeader(hostHeader);
  if (!host) return false;
  if (*host == "localhost" || isLoopbackAddress(*host)) return true;
  if (*host == listenHost_ || sameAddress(*host, listenHost_) || sameAddress(*host, localAddress)) return true;
  return std::find(names_.begin(), names_.end(), *host) != names_.end();
}

}  // namespace tevrak::web
