// Test support: byte strings written in hex, and a strict UTF-8 check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::platform::testing {

// The digits must be hex, in either case and with nothing between them, as no character is
// checked. A last digit without a partner is dropped.
inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // Setting bit 0x20 turns a capital letter into its small one, so 'F' and 'f' both give 15.
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
  }
  return bytes;
}

inline std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

inline std::string toHex(std::string_view text) {
  return toHex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or
// code points above U+10FFFF.
inline bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // These bounds apply to the second byte, which four leads narrow: after E0 it starts at A0, so
    // E0 80 80, an overlong form, fails; after ED it ends at 9F, which shuts out surrogates.
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead < 0x80)
      length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      return false;
    }
    // Checked before the loop, which reads up to text[i + length - 1].
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (byte < lower || byte > upper) return false;
      // From the third byte on the full range holds: in E0 A0 80 the 80 passes, though it would
      // fail as the second byte.
      lower = 0x80;
      upper = 0xBF;
    }
    i += length;
  }
  return true;
}

}  // namespace tevrak::platform::testing
