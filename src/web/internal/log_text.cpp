#include "log_text.h"

#include <cstdio>
#include <mutex>

namespace tevrak::web {

std::string printableForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    auto next = [&](std::size_t ahead) {
      return i + ahead < text.size() ? static_cast<unsigned char>(text[i + ahead]) : 0;
    };
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {  // C1 controls
      out += '?';
      i += 1;
    } else if (c == 0xE2 && next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) {  // U+202A..U+202E
      out += '?';
      i += 2;
    } else if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) {  // U+2066..U+2069
      out += '?';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void logLine(std::string_view text) {
  static std::mutex mutex;
  std::string line = printableForLog(text) + "\n";
  std::lock_guard guard(mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tevrak::web
