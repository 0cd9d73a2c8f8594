// UTF-16 offsets for byte offsets into UTF-8 text: callers report match
// positions and lengths in UTF-16 code units, as the platform's strings count
// them (a character outside the Basic Multilingual Plane counts two).
#pragma once

#include <cstddef>
#include <string_view>

namespace tevrak::regex {

// The number of UTF-16 code units that the valid UTF-8 text encodes.
std::size_t utf16Length(std::string_view text) noexcept;

// Converts byte offsets of one text, each at a character boundary. Each call
// counts only the characters between the previous offset and the new one, so
// the offsets of all matches of a global search, taken in order, cost one pass
// over the text.
class Utf16Offsets {
 public:
  // text must outlive this object.
  explicit Utf16Offsets(std::string_view text) noexcept : text_(text) {}

  std::size_t at(std::size_t byteOffset) noexcept;

 private:
  std::string_view text_;
  std::size_t byteOffset_ = 0;
  std::size_t utf16Offset_ = 0;
};

}  // namespace tevrak::regex
