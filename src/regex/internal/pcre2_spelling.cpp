/*
 * Writes ASCII punctuation and control characters as hex so that none acts as pattern syntax: "]"
 * (0x5D) becomes \x{5d}, tab \x{9}.
 */
#include "pcre2_spelling.h"

#include "utf8.h"

namespace tevrak::regex {

void appendCodePoint(std::string& out, char32_t c) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c >= 0x80 || letter || (c >= '0' && c <= '9')) {
    appendUtf8(out, c);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x{";
  if (c >= 0x10) out += kHex[c >> 4];
  out += kHex[c & 0xF];
  out += '}';
}

}  // namespace tevrak::regex
