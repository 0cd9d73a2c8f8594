// Which addresses a server that serves the public may connect to on its
// callers' behalf: none of this machine's own (loopback, unspecified), of
// private networks (10/8, 172.16/12, 192.168/16, fc00::/7, site-local),
// link-local (169.254/16, fe80::/10), carrier-grade NAT (100.64/10),
// multicast, broadcast and the reserved 240/4, also when written as an
// IPv4-mapped, IPv4-compatible or NAT64 IPv6 address.
#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>

namespace tevrak::platform {

// False for an address of a family other than IPv4 and IPv6.
bool isPublicAddress(const sockaddr& address) noexcept;

// For an IP literal (IPv6 with or without brackets): whether it is one and
// public. False when the text is no IP literal.
bool isPublicAddressText(std::string_view text) noexcept;
bool isIpLiteral(std::string_view text) noexcept;

// The address as text, for messages: "10.0.0.1", "fe80::1".
std::string addressText(const sockaddr& address);

}  // namespace tevrak::platform
