/*
 * Measures, cuts and cleans UTF-8 text for a terminal, where a character takes zero, one or two
 * columns. Text is decoded one sequence at a time, and each code point is looked up in fixed range
 * tables. A byte that cannot be decoded is stepped over alone, so every loop moves forward on
 * broken input.
 */
#include "tools/display_width.h"

#include "automation/visible_text.h"

#include <array>
#include <optional>
#include <utility>

namespace tevrak::tools {

namespace {

// Both ends belong to the range.
struct Range {
  char32_t first, last;
};

// East Asian Wide and Fullwidth blocks, and the emoji blocks that terminals
// draw two columns wide.
constexpr std::array kWideRanges{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2E80, 0x303E},  Range{0x3041, 0x33FF},
    Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},  Range{0xA960, 0xA97F},
    Range{0xAC00, 0xD7A3},   Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},  Range{0xFE30, 0xFE6F},
    Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x1F300, 0x1F64F}, Range{0x1F900, 0x1F9FF},
    Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

// Combining marks, zero-width spaces and joiners, variation selectors.
constexpr std::array kZeroWidthRanges{
    Range{0x0300, 0x036F}, Range{0x0483, 0x0489}, Range{0x0591, 0x05BD}, Range{0x200B, 0x200F},
    Range{0x2028, 0x202E}, Range{0x2060, 0x2064}, Range{0x20D0, 0x20FF}, Range{0x302A, 0x302F},
    Range{0x3099, 0x309A}, Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F}, Range{0xFEFF, 0xFEFF},
};

// A linear search that relies on no order among the ranges; N lets one function take tables of
// different lengths.
template <std::size_t N>
bool inRanges(const std::array<Range, N>& ranges, char32_t codePoint) noexcept {
  for (const Range& range : ranges) {
    if (codePoint >= range.first && codePoint <= range.last) return true;
  }
  return false;
}

struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

// One UTF-8 sequence at the start of text; nullopt for a byte that starts
// no valid sequence (overlong forms and surrogates included).
std::optional<Decoded> decodeOne(std::string_view text) noexcept {
  // char may be signed, so a byte such as 0xE2 has to be made unsigned before it is compared or
  // masked.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked: text must not be empty, which the callers' loops ensure.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  // The high bits of the lead byte give the length, its low bits the start of the code point, and
  // minimum is the smallest value that needs this many bytes.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026, the
    // ellipsis.
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return std::nullopt;
  return Decoded{codePoint, length};
}

// The width and length of the character at the start of text.
std::pair<int, std::size_t> measureOne(std::string_view text) noexcept {
  if (const auto decoded = decodeOne(text)) return {codePointWidth(decoded->codePoint), decoded->length};
  // A broken byte counts as one column and one byte.
  return {1, 1};
}

bool isSpace(char32_t codePoint) noexcept {
  return codePoint == ' ' || codePoint == '\t' || codePoint == '\n' || codePoint == '\r' || codePoint == '\f' ||
         codePoint == '\v' || codePoint == 0xA0;
}

// Covers the C0 controls, DEL and the C1 controls up to 0x9F.
bool isControl(char32_t codePoint) noexcept { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

}  // namespace

int codePointWidth(char32_t codePoint) noexcept {
  if (isControl(codePoint)) return 0;
  // Must be asked before the wide ranges, which overlap it: 0x3099 is a combining mark inside the
  // wide block 0x3041 to 0x33FF.
  if (inRanges(kZeroWidthRanges, codePoint)) return 0;
  if (inRanges(kWideRanges, codePoint)) return 2;
  return 1;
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

// The result is at most width columns, ellipsis included. Four two-column characters cut to 6
// leave room for 5: two take 4, a third would make 6, so the result is two characters and the
// ellipsis, 5 columns.
std::string truncateToWidth(std::string_view text, std::size_t width) {
  if (displayWidth(text) <= width) return std::string(text);
  if (width == 0) return {};
  const std::size_t room = width - 1;  // one column for the ellipsis
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    const auto [columns, length] = measureOne(text.substr(end));
    // Zero-width marks still pass when the room is used up, so a combining mark stays with its
    // base character.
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
      // The space is only noted here and written before the next visible piece. Runs thus shrink
      // to one space, and leading and trailing ones vanish.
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

}  // namespace tevrak::tools
