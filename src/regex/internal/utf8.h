// UTF-8 reading and writing for the pattern translator and the match loop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "automation/utf8_append.h"

namespace tevrak::regex {

// The length of the sequence that starts with lead byte, for valid UTF-8.
constexpr std::size_t utf8SequenceLength(unsigned char lead) noexcept {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Decodes text into code points; std::nullopt if text is not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::u32string> decodeUtf8(std::string_view text);

using automation::appendUtf8;

}  // namespace tevrak::regex
