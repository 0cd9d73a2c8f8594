/*
 * Walks the input once, copying harmless text and replacing controls, bidirectional marks and
 * malformed bytes with printable escapes. ASCII is settled byte by byte; from 0x80 up,
 * readSequence first decides whether a whole UTF-8 sequence stands there, and the code point it
 * yields decides between copying and escaping. A zero length from it means the byte is escaped on
 * its own, so the scan moves forward in every case.
 */
#include "automation/visible_text.h"

#include <cstdint>

namespace tevrak::automation {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The high four bits give the first digit: 0x1B becomes 1 and b.
void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// Writes exactly four digits, enough because every code point mustEscape selects is below 0x10000.
// A larger one added there would lose its upper bits.
void appendCodePointEscape(std::string& out, char32_t codePoint) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(codePoint >> shift) & 0x0F];
}

bool mustEscape(char32_t codePoint) {
  return (codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0x061C || codePoint == 0x200E ||
         codePoint == 0x200F || (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at the front of `text` (which
// starts with a byte of 0x80 or more) and its code point, or length 0.
std::size_t readSequence(std::string_view text, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t lowest = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII; leads above F4
  // would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E.
    codePoint = codePoint << 6 | (byte & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80
  // to 0x110000.
  if (codePoint < lowest || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

}  // namespace

std::string visibleText(std::string_view text, Whitespace whitespace) {
  const bool keepWhitespace = whitespace == Whitespace::Keep;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      const bool kept = keepWhitespace && (byte == '\t' || byte == '\n' || byte == '\r');
      if ((byte < 0x20 || byte == 0x7F) && !kept) {
        appendByteEscape(out, byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = readSequence(text.substr(i), codePoint);
    if (length == 0) {
      // Only one byte is consumed, so a valid character right after a broken lead is still
      // recognised.
      appendByteEscape(out, byte);
      ++i;
    } else {
      if (mustEscape(codePoint)) {
        appendCodePointEscape(out, codePoint);
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
    }
  }
  return out;
}

}  // namespace tevrak::automation
