#include "report/display_width.h"

#include <utf8proc.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "automation/visible_text.h"

namespace tevrak::report {

namespace {

struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

// One UTF-8 sequence at the start of text; nullopt for a byte that starts
// no valid sequence (overlong forms and surrogates included).
std::optional<Decoded> decodeOne(std::string_view text) noexcept {
  utf8proc_int32_t codePoint = 0;
  const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                   static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
  if (length <= 0) return std::nullopt;
  return Decoded{static_cast<char32_t>(codePoint), static_cast<std::size_t>(length)};
}

// The width and length of the user-perceived character (grapheme cluster) at
// the start of text: a base with its combining marks, an emoji with its
// modifiers and joined parts. It takes the columns of its widest code point,
// so a mark or a modifier adds none. A byte that starts no valid sequence is
// a character of one column on its own.
std::pair<int, std::size_t> measureOne(std::string_view text) noexcept {
  const auto first = decodeOne(text);
  if (!first) return {1, 1};
  int columns = codePointWidth(first->codePoint);
  std::size_t length = first->length;
  utf8proc_int32_t state = 0;
  auto previous = static_cast<utf8proc_int32_t>(first->codePoint);
  while (length < text.size()) {
    const auto next = decodeOne(text.substr(length));
    if (!next) break;
    const auto codePoint = static_cast<utf8proc_int32_t>(next->codePoint);
    if (utf8proc_grapheme_break_stateful(previous, codePoint, &state)) break;
    columns = std::max(columns, codePointWidth(next->codePoint));
    length += next->length;
    previous = codePoint;
  }
  return {columns, length};
}

bool isSpace(char32_t codePoint) noexcept {
  return codePoint == ' ' || codePoint == '\t' || codePoint == '\n' || codePoint == '\r' || codePoint == '\f' ||
         codePoint == '\v' || codePoint == 0xA0;
}

bool isControl(char32_t codePoint) noexcept { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

}  // namespace

int codePointWidth(char32_t codePoint) noexcept {
  if (isControl(codePoint)) return 0;
  return std::clamp(utf8proc_charwidth(static_cast<utf8proc_int32_t>(codePoint)), 0, 2);
}

std::size_t displayWidth(std::string_view text) noexcept {
  std::size_t width = 0;
  while (!text.empty()) {
    const auto [columns, length] = measureOne(text);
    width += static_cast<std::size_t>(columns);
    text.remove_prefix(length);
  }
  return width;
}

std::string truncateToWidth(std::string_view text, std::size_t width) {
  if (displayWidth(text) <= width) return std::string(text);
  if (width == 0) return {};
  const std::size_t room = width - 1;  // one column for the ellipsis
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    const auto [columns, length] = measureOne(text.substr(end));
    if (used + static_cast<std::size_t>(columns) > room) break;
    used += static_cast<std::size_t>(columns);
    end += length;
  }
  return std::string(text.substr(0, end)) + "…";
}

std::string terminalSafe(std::string_view text) {
  std::string safe;
  bool pendingSpace = false;
  while (!text.empty()) {
    const auto decoded = decodeOne(text);
    const std::size_t length = decoded ? decoded->length : 1;
    const std::string_view piece = text.substr(0, length);
    text.remove_prefix(length);
    if (decoded && isSpace(decoded->codePoint)) {
      pendingSpace = !safe.empty();
      continue;
    }
    if (pendingSpace) safe += ' ';
    pendingSpace = false;
    // Controls, bidirectional controls and broken bytes as visible escapes.
    safe += automation::visibleText(piece);
  }
  return safe;
}

}  // namespace tevrak::report
