/*
 * Converts bytes to text and back in groups of three bytes and four characters. Both directions
 * meet in a 32-bit chunk of 24 used bits: the encoder shifts bytes in and takes 6-bit indices out,
 * and the decoder does the reverse. The decoder is strict, so white space, a foreign character or
 * a cut-off group gives nullopt instead of a partial result.
 */
#include "automation/base64.h"

namespace tevrak::automation {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Absent bytes stay zero bits: the single byte 0x4D gives chunk 0x4D0000, indices 19 and 16,
    // and so "TQ==".
    std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    text += kAlphabet[chunk >> 18 & 63];
    text += kAlphabet[chunk >> 12 & 63];
    text += i + 1 < bytes.size() ? kAlphabet[chunk >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + static_cast<std::size_t>(k)];
      // Only the last two places of the final group may hold '='; elsewhere valueOf returns -1 for
      // it and the text is rejected.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      // Rejects data after padding, as in "TQ=A".
      if (padding > 0) return std::nullopt;
      values[k] = valueOf(c);
      if (values[k] < 0) return std::nullopt;
    }
    std::uint32_t chunk = static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
    bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(chunk >> 8 & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(chunk & 0xFF));
  }
  return bytes;
}

}  // namespace tevrak::automation
