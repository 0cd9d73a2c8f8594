/*
 * Turns the source text of an anchor into plain UTF-8 in one pass from left to right. decodedText
 * copies bytes and, at each "&", lets reference try to consume a character reference from the view
 * they share; what that yields becomes a space, is dropped or is encoded by appendUtf8. Decoded
 * output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
 */
#include "report/anchor_text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace tevrak::report {

namespace {

constexpr std::pair<std::string_view, char32_t> kNamed[] = {
    {"amp", U'&'},         {"lt", U'<'},         {"gt", U'>'},         {"quot", U'"'},       {"apos", U'\''},
    {"nbsp", U'\u00A0'},   {"copy", U'\u00A9'},  {"reg", U'\u00AE'},   {"trade", U'\u2122'}, {"middot", U'\u00B7'},
    {"hellip", U'\u2026'}, {"mdash", U'\u2014'}, {"ndash", U'\u2013'}, {"laquo", U'\u00AB'}, {"raquo", U'\u00BB'},
    {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'}, {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'}, {"bull", U'\u2022'},
    {"times", U'\u00D7'},  {"deg", U'\u00B0'},   {"yen", U'\u00A5'},   {"emsp", U'\u2003'},  {"ensp", U'\u2002'},
};

// c must be a Unicode scalar value, which reference ensures. U+4E2D, for example, lies below
// 0x10000 and gives E4 B8 AD.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What a reference stands for, the text after "&" up to and with ";"
// consumed from rest; nullopt (rest untouched) for text that is no
// reference. A reference to a character that may not stand gives 0.
std::optional<char32_t> reference(std::string_view& rest) {
  const std::size_t end = rest.find(';');
  // The limit of ten keeps a stray "&" from pairing with a distant ";". It also bounds the number:
  // nine decimal or eight hexadecimal digits always fit value.
  if (end == std::string_view::npos || end == 0 || end > 10) return std::nullopt;
  const std::string_view body = rest.substr(0, end);
  std::optional<char32_t> found;
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // The digits must be consumed to the last: "#12a" stops at "a" and stays as written, as does a
    // bare "#" or "#x".
    if (digits.empty() || error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
    const bool allowed = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    found = allowed ? char32_t(value) : char32_t(0);
  } else {
    for (const auto& [name, character] : kNamed) {
      if (body == name) found = character;
    }
    if (!found) return std::nullopt;
  }
  rest.remove_prefix(end + 1);
  return found;
}

}  // namespace

std::string decodedText(std::string_view text) {
  std::string out;
  // No accepted reference is shorter than the UTF-8 it stands for, so the result fits the reserved
  // size.
  out.reserve(text.size());
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '&') {
      if (const auto character = reference(text)) {
        if (*character == U'\t' || *character == U'\n' || *character == U'\r') {
          out += ' ';
        } else if (*character != 0 && !isControl(*character)) {
          appendUtf8(out, *character);
        }
        continue;
      }
    }
    // Reached also when reference gave nullopt: only the "&" is copied, and the text after it is
    // read on as usual.
    out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  return out;
}

}  // namespace tevrak::report
