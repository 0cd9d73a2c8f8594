/*
 * Converts a Guid to and from text, keeping the bytes in the order their digits are written;
 * malformed text gives an empty optional, not an exception.
 */
#include "automation/guid.h"

#include <cstdio>

namespace tevrak::automation {

std::optional<Guid> parseGuid(std::string_view text) {
  // Braces come off only as a pair: 38 characters become the 36 between them. With one brace
  // missing the length is 37 and the text is refused.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  Guid guid{};
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      char c = text[i + static_cast<std::size_t>(k)];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    guid.bytes[out++] = static_cast<std::uint8_t>(value);
    i += 2;
  }
  return guid;
}

std::string formatGuid(const Guid& guid) {
  std::string text = "{";
  char buffer[3];
  for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 land at 8, 13, 18 and 23 of the unbraced text, where
    // parseGuid expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(buffer, sizeof buffer, "%02X", guid.bytes[i]);
    text += buffer;
  }
  text += '}';
  return text;
}

}  // namespace tevrak::automation
