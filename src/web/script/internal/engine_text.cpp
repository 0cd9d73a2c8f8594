/*
 * Copies engine strings out as valid UTF-8. Text that is already valid is copied whole; otherwise
 * a loop decodes one sequence at a time, accepting surrogates so that it can join a high one with
 * the low one right after it, and replaces what cannot be kept.
 */
#include "engine_text.h"

#include <cstdint>

#include "automation/utf8_append.h"
#include "automation/utf8_validation.h"

namespace tevrak::web::script {

using automation::appendUtf8;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The code point of a (possibly surrogate) sequence at text[at], with its
// length; length 0 for bytes that form none.
struct Decoded {
  std::uint32_t point = 0;
  std::size_t length = 0;
};

Decoded decodeAt(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {};
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x7F >> 3 = 0x0F, so 0xE2 gives
  // 2.
  std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    point = (point << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length, to reject overlong forms: C0 80 decodes to 0, below 0x80, and ends up as
  // two replacement characters.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF) return {};
  return {point, length};
}

bool isHighSurrogate(std::uint32_t point) { return point >= 0xD800 && point <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t point) { return point >= 0xDC00 && point <= 0xDFFF; }

}  // namespace

std::string validUtf8(std::string_view engineText) {
  if (automation::isValidUtf8(engineText)) return std::string(engineText);
  std::string out;
  out.reserve(engineText.size());
  for (std::size_t at = 0; at < engineText.size();) {
    Decoded here = decodeAt(engineText, at);
    if (here.length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    // The bound matters because decodeAt reads its first byte unchecked.
    if (isHighSurrogate(here.point) && at + here.length < engineText.size()) {
      Decoded next = decodeAt(engineText, at + here.length);
      if (next.length != 0 && isLowSurrogate(next.point)) {
        // For example D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, so six bytes become
        // four.
        appendUtf8(out, 0x10000 + ((here.point - 0xD800) << 10) + (next.point - 0xDC00));
        at += here.length + next.length;
        continue;
      }
    }
    if (isHighSurrogate(here.point) || isLowSurrogate(here.point)) {
      out += kReplacement;
    } else {
      out.append(engineText.substr(at, here.length));
    }
    at += here.length;
  }
  return out;
}

std::string textAt(duk_context* context, duk_idx_t index) {
  duk_size_t length = 0;
  // Converts the stack entry in place, so the value at index is a string afterwards.
  const char* data = duk_to_lstring(context, index, &length);
  return validUtf8(std::string_view(data, length));
}

}  // namespace tevrak::web::script
