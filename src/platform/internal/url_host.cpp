#include "url_host.h"

#include <algorithm>

#include "automation/utf8_validation.h"
#include "http_idna.h"
#include "url_ip_address.h"

namespace tevrak::platform::internal {

namespace {

int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A"; a "%" without two hex digits after it stays.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool hasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether a label starts with "xn--": such a name goes through IDNA even
// when it is ASCII, so that invalid punycode is refused.
bool hasPunycodeLabel(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::string_view label = name.substr(start, name.find('.', start) - start);
    if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
        label[3] == '-') {
      return true;
    }
    start += label.size() + 1;
  }
  return false;
}

// The forbidden domain code points of ASCII: controls, space, "#", "%",
// "/", ":", "<", ">", "?", "@", "[", "\", "]", "^", "|" and DEL.
bool isForbiddenInDomain(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7F) return true;
  constexpr std::string_view kForbidden = "#%/:<>?@[\\]^|";
  return kForbidden.find(c) != std::string_view::npos;
}

bool isHostNameCharacter(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string asciiLowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

std::optional<std::string> ipv6Host(std::string_view host, std::string& problem) {
  if (host.size() < 2 || host.back() != ']') {
    problem = "an IPv6 address without its closing bracket";
    return std::nullopt;
  }
  const auto address = parseIpv6(host.substr(1, host.size() - 2));
  if (!address) {
    problem = "not a valid IPv6 address";
    return std::nullopt;
  }
  return "[" + ipv6Text(*address) + "]";
}

// The name in ASCII: through IDNA when it is international or has a
// punycode label, else only in lower case.
std::optional<std::string> asciiDomain(const std::string& domain, std::string& problem) {
  if (!hasNonAscii(domain) && !hasPunycodeLabel(domain)) return asciiLowercase(domain);
  auto ascii = asciiHostName(domain, problem);
  if (!ascii) return std::nullopt;
  // A full-width "@", "/" or ":" must not turn into a delimiter, and with it
  // the host into another host; nor "_" and the like into a name that DNS
  // and libcurl would read otherwise.
  if (!std::all_of(ascii->begin(), ascii->end(), isHostNameCharacter)) {
    problem = *ascii;
    return std::nullopt;
  }
  return ascii;
}

}  // namespace

std::optional<std::string> standardHost(std::string_view host, std::string& problem) {
  if (host.empty()) {
    problem = "empty";
    return std::nullopt;
  }
  if (host.front() == '[') return ipv6Host(host, problem);
  const std::string domain = percentDecoded(host);
  if (!automation::isValidUtf8(domain)) {
    problem = "not UTF-8";
    return std::nullopt;
  }
  const auto ascii = asciiDomain(domain, problem);
  if (!ascii) return std::nullopt;
  if (ascii->empty()) {
    problem = "empty";
    return std::nullopt;
  }
  if (const auto forbidden = std::find_if(ascii->begin(), ascii->end(), isForbiddenInDomain);
      forbidden != ascii->end()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(*forbidden);
    problem = std::string("a host cannot hold U+00") + kHex[byte >> 4] + kHex[byte & 0xF];
    return std::nullopt;
  }
  if (endsInANumber(*ascii)) {
    const auto address = parseIpv4(*ascii);
    if (!address) {
      problem = "it ends in a number but is not a valid IPv4 address";
      return std::nullopt;
    }
    return ipv4Text(*address);
  }
  return ascii;
}

}  // namespace tevrak::platform::internal
