// The IP addresses of URL hosts as the URL standard reads and writes them:
// IPv4 in any of its number forms (decimal, octal with a leading 0,
// hexadecimal with 0x, fewer than four parts, a trailing dot), IPv6 with its
// own grammar (no zone, no percent-escapes), and each in the one form the
// standard writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::platform::internal {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Whether an ASCII host is to be read as an IPv4 address: its last label
// (a trailing dot aside) is decimal digits or a 0x number. Such a host is an
// address or no host at all.
bool endsInANumber(std::string_view host) noexcept;

// The address, or nothing when `host` is not a valid IPv4 address in any of
// its forms ("1.2.3.256", "09.1", five parts).
std::optional<std::uint32_t> parseIpv4(std::string_view host) noexcept;

// The address between the brackets, or nothing when it is not one.
std::optional<Ipv6Address> parseIpv6(std::string_view text) noexcept;

std::string ipv4Text(std::uint32_t address);       // "192.168.0.1"
std::string ipv6Text(const Ipv6Address& address);  // "::ffff:c0a8:1", without brackets

}  // namespace tevrak::platform::internal
