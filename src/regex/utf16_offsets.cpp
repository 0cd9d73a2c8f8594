/*
 * Counts UTF-16 units from UTF-8 bytes and keeps a cursor, a byte offset paired with its UTF-16
 * offset, that moves forward or back by the units in between.
 */
#include "regex/utf16_offsets.h"

#include <algorithm>

namespace tevrak::regex {

std::size_t utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Every lead byte starts one unit; a four-byte sequence needs a second one.
    units += static_cast<std::size_t>((byte & 0xC0) != 0x80);
    units += static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

std::size_t Utf16Offsets::at(std::size_t byteOffset) noexcept {
  byteOffset = std::min(byteOffset, text_.size());
  if (byteOffset >= byteOffset_) {
    // From byte 6, unit 3, a call for byte 10 over one four-byte character adds 2 and returns 5.
    utf16Offset_ += utf16Length(text_.substr(byteOffset_, byteOffset - byteOffset_));
  } else {
    utf16Offset_ -= utf16Length(text_.substr(byteOffset, byteOffset_ - byteOffset));
  }
  byteOffset_ = byteOffset;
  return utf16Offset_;
}

}  // namespace tevrak::regex
