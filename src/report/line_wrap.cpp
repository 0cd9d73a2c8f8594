#include "report/line_wrap.h"

#include <algorithm>

#include "report/display_width.h"

namespace tevrak::report {

namespace {

// Bytes of the UTF-8 sequence that starts with lead; 1 for a broken byte.
std::size_t sequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF7) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  return byte >= 0xC0 ? 2 : 1;
}

// The character that starts text, whole; empty for empty text.
std::string_view firstCharacter(std::string_view text) {
  return text.substr(0, std::min(text.empty() ? 0 : sequenceLength(text.front()), text.size()));
}

// Marks that may not start a line, and marks that may not end one, as
// Chinese typesetting has them.
bool closingMark(std::string_view character) {
  static constexpr std::string_view kClosing[] = {"，", "。", "、", "；", "：", "？", "！", "）",
                                                  "】", "」", "』", "》", "〉", "”",  "’",  "…",
                                                  ",",  ".",  ";",  ":",  "?",  "!",  ")",  "]"};
  return std::find(std::begin(kClosing), std::end(kClosing), character) != std::end(kClosing);
}

bool openingMark(std::string_view character) {
  static constexpr std::string_view kOpening[] = {"（", "【", "「", "『", "《", "〈", "“", "‘"};
  return std::find(std::begin(kOpening), std::end(kOpening), character) != std::end(kOpening);
}

// Where a line that is too long breaks: at its last space, or after its
// last wide character, since Chinese breaks between any two characters,
// though not before a closing mark or after an opening one. next is the
// text that follows the line. 0 when there is no such place.
std::size_t lastBreak(std::string_view line, std::string_view next) {
  std::size_t best = 0;
  if (const std::size_t space = line.rfind(' '); space != std::string_view::npos) best = space;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = std::min(sequenceLength(line[at]), line.size() - at);
    const std::string_view character = line.substr(at, length);
    const std::size_t after = at + length;
    const std::string_view following = firstCharacter(after < line.size() ? line.substr(after) : next);
    if (displayWidth(character) == 2 && !closingMark(following) && !openingMark(character)) {
      best = std::max(best, after);
    }
    at = after;
  }
  return best;
}

}  // namespace

std::string wrapToWidth(std::string_view text, std::string_view indent, std::optional<std::size_t> width) {
  if (!width || displayWidth(indent) + displayWidth(text) <= *width) {
    return std::string(indent) + std::string(text) + "\n";
  }
  const std::size_t room = *width > indent.size() + 10 ? *width - indent.size() : 10;
  std::string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string line = truncateToWidth(rest, room);
    if (line.ends_with("…")) {
      line.erase(line.size() - std::string_view("…").size());
      if (const std::size_t cut = lastBreak(line, rest.substr(line.size())); cut > 0) line.erase(cut);
    }
    if (line.empty()) line = std::string(rest.substr(0, 1));
    out += std::string(indent) + line + "\n";
    rest.remove_prefix(line.size());
    while (rest.starts_with(' ')) rest.remove_prefix(1);
  }
  return out;
}

}  // namespace tevrak::report
