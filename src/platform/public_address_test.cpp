/*
 * Checks the address rules through both entrances, text and socket address, with the same samples.
 * publicAsSocketAddress builds the socket form from a sample, and the test expects the two answers
 * to agree on refused and on allowed addresses. Bracketed and non-literal texts go through the
 * text functions alone.
 */
#include "platform/public_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>

namespace tevrak::platform {
namespace {

// The same answer from the text and from the socket address libcurl gives.
bool publicAsSocketAddress(const char* text) {
  // sockaddr_storage is large enough for both families and is zeroed, so fields left unset, such
  // as the port, are zero.
  sockaddr_storage storage{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
  } else if (::inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
  } else {
    // The family stays 0 here, so isPublicAddress returns false; the recorded failure keeps a
    // mistyped sample from passing as a refused one.
    ADD_FAILURE() << text;
  }
  return isPublicAddress(*reinterpret_cast<const sockaddr*>(&storage));
}

TEST(PublicAddress, RefusesThisMachineAndEveryNetworkThatIsNotTheInternet) {
  for (const char* refused : {"127.0.0.1",
                              "127.255.0.9",
                              "0.0.0.0",
                              "0.1.2.3",
                              "10.0.0.1",
                              "10.255.255.255",
                              "172.16.0.1",
                              "172.31.255.254",
                              "192.168.1.1",
                              "169.254.169.254",
                              "100.64.0.1",
                              "100.127.255.255",
                              "224.0.0.1",
                              "239.255.255.250",
                              "255.255.255.255",
                              "240.0.0.1",
                              "::",
                              "::1",
                              "fc00::1",
                              "fdff::1",
                              "fe80::1",
                              "febf::1",
                              "fec0::1",
                              "ff02::1",
                              "::ffff:127.0.0.1",
                              "::ffff:10.1.2.3",
                              "::ffff:169.254.169.254",
                              "::127.0.0.1",
                              "64:ff9b::a00:1",
                              "64:ff9b::7f00:1"}) {
    EXPECT_FALSE(isPublicAddressText(refused)) << refused;
    EXPECT_FALSE(publicAsSocketAddress(refused)) << refused;
  }
  for (const char* allowed : {"8.8.8.8", "1.1.1.1", "172.15.255.255", "172.32.0.1", "100.63.255.255", "100.128.0.1",
                              "169.253.1.1", "192.169.0.1", "11.0.0.1", "223.255.255.255", "198.51.100.1",
                              "2001:4860:4860::8888", "2606:4700::1111", "::ffff:8.8.8.8", "64:ff9b::808:808"}) {
    EXPECT_TRUE(isPublicAddressText(allowed)) << allowed;
    EXPECT_TRUE(publicAsSocketAddress(allowed)) << allowed;
  }
  // Brackets belong to the text form only; inet_pton in the helper above would refuse them.
  EXPECT_TRUE(isPublicAddressText("[2001:db8::1]"));
  EXPECT_FALSE(isPublicAddressText("[::1]"));
  // Both functions must say no: a name or a shortened number is not a literal, and so is not
  // reported as public either.
  for (const char* notLiteral : {"localhost", "example.com", "", "1.2.3", "0x7f.1"}) {
    EXPECT_FALSE(isIpLiteral(notLiteral)) << notLiteral;
    EXPECT_FALSE(isPublicAddressText(notLiteral)) << notLiteral;
  }
}

}  // namespace
}  // namespace tevrak::platform
