#include "decoders.h"

#include "code_point_index.h"

namespace tevrak::platform::internal {
namespace {

constexpr bool isDigit(std::uint8_t byte) noexcept { return byte >= 0x30 && byte <= 0x39; }
constexpr bool isLead(std::uint8_t byte) noexcept { return byte >= 0x81 && byte <= 0xFE; }

// The code point of a four-byte sequence, or 0. Below U+10000 the sequences
// follow a table; above it they count through the planes in order.
char32_t fourByteCodePoint(std::uint32_t pointer, std::span<const char16_t> bmp) noexcept {
  if (pointer == 7457) return U'\uE7C7';  // swapped with 0xA8BC when GB18030 took U+1E3F
  if (pointer < bmp.size()) return bmp[pointer];
  if (pointer >= 189000 && pointer <= 1237575) return 0x10000 + (pointer - 189000);
  return 0;
}

std::uint32_t fourBytePointer(const std::uint8_t* sequence) noexcept {
  return (sequence[0] - 0x81u) * 12600 + (sequence[1] - 0x30u) * 1260 + (sequence[2] - 0x81u) * 10 +
         (sequence[3] - 0x30u);
}

}  // namespace

void decodeGb18030(Bytes bytes, Utf8Output& output) {
  const std::span<const char16_t> twoByte = gb18030TwoByteIndex();
  const std::span<const char16_t> fourByte = gb18030FourByteIndex();
  // Chinese text is mostly pairs, which become three bytes each.
  output.reserve(bytes.size() + bytes.size() / 2 + 4);

  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t position = 0;
  while (position < size) {
    const std::uint8_t lead = data[position];
    if (lead < 0x80) {
      output.appendAscii(lead);
      ++position;
      continue;
    }
    if (!isLead(lead)) {
      // 0x80 alone is the euro sign, as in the Windows code page.
      output.append(lead == 0x80 ? U'\u20AC' : kReplacementCharacter);
      ++position;
      continue;
    }
    const std::size_t left = size - position;
    if (left == 1) {
      output.appendReplacement();
      break;
    }
    const std::uint8_t second = data[position + 1];
    if (isDigit(second)) {
      // A sequence cut off by the end of the input is one error.
      if (left < 4 && (left == 2 || isLead(data[position + 2]))) {
        output.appendReplacement();
        break;
      }
      // A bad third or fourth byte spoils only the lead: the digit after it
      // is read again as ASCII.
      if (!isLead(data[position + 2]) || !isDigit(data[position + 3])) {
        output.appendReplacement();
        ++position;
        continue;
      }
      const char32_t codePoint = fourByteCodePoint(fourBytePointer(data + position), fourByte);
      output.append(codePoint != 0 ? codePoint : kReplacementCharacter);
      position += 4;
      continue;
    }
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
      const std::uint32_t pointer = (lead - 0x81u) * 190 + (second - (second < 0x7F ? 0x40u : 0x41u));
      if (const char16_t codePoint = twoByte[pointer]) {
        output.append(codePoint);
        position += 2;
        continue;
      }
    }
    // A bad trail byte is swallowed with the lead unless it is ASCII.
    output.appendReplacement();
    position += second < 0x80 ? 1 : 2;
  }
}

}  // namespace tevrak::platform::internal
