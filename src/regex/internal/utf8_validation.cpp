#include "utf8_validation.h"

#include <cstdint>
#include <cstring>

namespace tevrak::regex {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The length of the valid sequence at the front of rest (whose first byte is
// not ASCII), or 0 when it is not valid. The second byte's range excludes the
// overlong forms, the surrogates and the values above U+10FFFF.
std::size_t sequenceLength(const unsigned char* rest, std::size_t left) noexcept {
  const unsigned char lead = rest[0];
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && isContinuation(rest[1]) ? 2 : 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || rest[1] < low || rest[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(rest[k])) return 0;
  }
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Markup is mostly ASCII: eight bytes at a time while it lasts.
    while (i + 8 <= size) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & kHighBits) != 0) break;
      i += 8;
    }
    if (i == size) break;
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(bytes + i, size - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace tevrak::regex
