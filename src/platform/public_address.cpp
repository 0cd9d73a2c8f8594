/*
 * Decides whether an address is public by comparing it with fixed lists of refused networks.
 * Socket addresses and text both end in isPublicV4 or isPublicV6, so the two routes share one set
 * of rules. isPublicV6 passes an address that carries an IPv4 one on to isPublicV4. IPv4 values
 * are compared in host byte order, so they are converted on the way in.
 */
#include "platform/public_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tevrak::platform {

namespace {

bool isPublicV4(std::uint32_t address) noexcept {
  struct Block {
    std::uint32_t network;
    int bits;
  };
  static constexpr Block kRefused[] = {
      {0x00000000, 8},   // "this network", the unspecified address
      {0x0A000000, 8},   // private
      {0x64400000, 10},  // carrier-grade NAT
      {0x7F000000, 8},   // loopback
      {0xA9FE0000, 16},  // link-local
      {0xAC100000, 12},  // private
      {0xC0A80000, 16},  // private
      {0xE0000000, 4},   // multicast
      {0xF0000000, 4},   // reserved, with the broadcast address
  };
  for (const Block& block : kRefused) {
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - block.bits);
    if ((address & mask) == block.network) return false;
  }
  return true;
}

// Builds the value from single bytes, first byte highest, so it needs no ntohl and no alignment.
std::uint32_t v4At(const std::uint8_t* bytes) noexcept {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

bool isPublicV6(const in6_addr& address) noexcept {
  const std::uint8_t* b = address.s6_addr;
  static constexpr std::array<std::uint8_t, 10> kZeros{};
  if (std::memcmp(b, kZeros.data(), kZeros.size()) == 0) {
    // ::, ::1, ::a.b.c.d (compatible) and ::ffff:a.b.c.d (mapped): the IPv4
    // address inside decides, and the two without one are refused.
    if (b[10] == 0xff && b[11] == 0xff) return isPublicV4(v4At(b + 12));
    if (b[10] == 0 && b[11] == 0) return v4At(b + 12) > 1 && isPublicV4(v4At(b + 12));
    return true;
  }
  // 64:ff9b::/96 reaches the IPv4 address inside through a NAT64 gateway.
  static constexpr std::array<std::uint8_t, 12> kNat64{0, 0x64, 0xff, 0x9b};
  // All twelve bytes are compared, the eight not listed being zero. 64:ff9b::a00:1 matches and is
  // judged as 10.0.0.1.
  if (std::memcmp(b, kNat64.data(), kNat64.size()) == 0) return isPublicV4(v4At(b + 12));
  if ((b[0] & 0xfe) == 0xfc) return false;                  // unique local, fc00::/7
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;  // link-local, fe80::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;  // site-local, fec0::/10
  if (b[0] == 0xff) return false;                           // multicast
  return true;
}

// Returns a string rather than a view because inet_pton needs text that ends in a null byte.
std::string withoutBrackets(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

}  // namespace

// `address` must be the head of storage as large as its family's own structure: the copies below
// read past the end of a plain sockaddr for IPv6. Copying also avoids reading it through a pointer
// of another type.
bool isPublicAddress(const sockaddr& address) noexcept {
  if (address.sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    return isPublicV4(ntohl(v4.sin_addr.s_addr));
  }
  if (address.sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, &address, sizeof v6);
    return isPublicV6(v6.sin6_addr);
  }
  return false;
}

// inet_pton takes IPv4 only as four decimal parts, so short or hexadecimal forms such as "1.2.3"
// and "0x7f.1" are not literals here.
bool isIpLiteral(std::string_view text) noexcept {
  const std::string host = withoutBrackets(text);
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

bool isPublicAddressText(std::string_view text) noexcept {
  const std::string host = withoutBrackets(text);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return isPublicV4(ntohl(v4.s_addr));
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return isPublicV6(v6);
  // The same answer as for a refused address; a caller that must tell a name from a refused
  // literal asks isIpLiteral.
  return false;
}

std::string addressText(const sockaddr& address) {
  // INET6_ADDRSTRLEN has room for the longest IPv6 text, and so for any IPv4 text.
  char text[INET6_ADDRSTRLEN] = "";
  if (address.sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  } else if (address.sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, &address, sizeof v6);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
  } else {
    return "an address of family " + std::to_string(address.sa_family);
  }
  return text;
}

}  // namespace tevrak::platform
