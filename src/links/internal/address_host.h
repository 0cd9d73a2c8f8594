// The host of a harvested address, as the host pattern "http:\/\/([^\/]+).*"
// finds it with letters compared without regard to case: the characters
// after the first "http://" that is followed by something other than "/",
// up to the next "/" or the end of the address.
#pragma once

#include <cstddef>
#include <string_view>

#include "harvest_patterns.h"

namespace tevrak::links {

// A part of address, or the malformed-host marker when no "http://" in it
// is followed by a host. All the bytes compared are ASCII, so the part is
// whole characters of a UTF-8 address.
inline std::string_view hostOfAddress(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  for (std::size_t at = address.find(':'); at != std::string_view::npos; at = address.find(':', at + 1)) {
    if (at < 4 || address.size() - at < kScheme.size() - 4 + 1) continue;
    const std::size_t start = at - 4;
    bool scheme = address[at + 1] == '/' && address[at + 2] == '/';
    for (std::size_t i = 0; scheme && i < 4; ++i) scheme = static_cast<char>(address[start + i] | 0x20) == kScheme[i];
    const std::size_t host = start + kScheme.size();
    if (!scheme || address[host] == '/') continue;
    const std::size_t slash = address.find('/', host);
    return address.substr(host, slash == std::string_view::npos ? std::string_view::npos : slash - host);
  }
  return kMalformedHost;
}

}  // namespace tevrak::links
