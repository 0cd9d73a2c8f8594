/*
 * Decodes EUC-JP in one pass: ASCII and half-width katakana are computed directly, while two-byte
 * and three-byte sequences share one lookup that differs in table and length. Whatever reaches the
 * end of the loop body unresolved is one error.
 */
#include "code_point_index.h"
#include "decoders.h"

namespace tevrak::platform::internal {
namespace {

constexpr bool isRowOrCell(std::uint8_t byte) noexcept { return byte >= 0xA1 && byte <= 0xFE; }

constexpr std::uint8_t kSingleShift2 = 0x8E;  // half-width katakana follows
constexpr std::uint8_t kSingleShift3 = 0x8F;  // a JIS X 0212 pair follows

}  // namespace

void decodeEucJp(Bytes bytes, Utf8Output& output) {
  const std::span<const char16_t> jis0208 = jis0208Index();
  const std::span<const char16_t> jis0212 = jis0212Index();
  output.reserve(bytes.size() + bytes.size() / 2 + 4);

  std::size_t position = 0;
  const std::size_t size = bytes.size();
  while (position < size) {
    const std::uint8_t lead = bytes[position];
    if (lead < 0x80) {
      output.appendAscii(lead);
      ++position;
      continue;
    }
    if (lead != kSingleShift2 && lead != kSingleShift3 && !isRowOrCell(lead)) {
      output.appendReplacement();
      ++position;
      continue;
    }
    if (position + 1 == size) {
      output.appendReplacement();
      break;
    }
    const std::uint8_t second = bytes[position + 1];
    if (lead == kSingleShift2 && second >= 0xA1 && second <= 0xDF) {
      // Maps 0xA1 to U+FF61 and 0xDF to U+FF9F.
      output.append(U'\uFF61' - 0xA1 + second);
      position += 2;
      continue;
    }
    // Assumes a JIS X 0208 pair until a third byte is called for.
    std::size_t length = 2;
    std::span<const char16_t> index = jis0208;
    std::uint8_t row = lead;
    std::uint8_t cell = second;
    if (lead == kSingleShift3 && isRowOrCell(second)) {
      // A three-byte sequence cut short by the end of input is one error, both bytes included.
      if (position + 2 == size) {
        output.appendReplacement();
        break;
      }
      length = 3;
      index = jis0212;
      row = second;
      cell = bytes[position + 2];
    }
    // A shift byte left in row fails this test, as in 8E 41. For the rest it keeps the pointer
    // within 0 to 8835, the 94 by 94 table.
    if (isRowOrCell(row) && isRowOrCell(cell)) {
      if (const char16_t codePoint = index[(row - 0xA1u) * 94 + (cell - 0xA1u)]) {
        output.append(codePoint);
        position += length;
        continue;
      }
    }
    // As in the other East Asian decoders, only an ASCII byte is read again:
    // any other byte is part of the one error.
    output.appendReplacement();
    // 8F A1 41 advances by two, so the 41 is decoded next as A.
    position += cell < 0x80 ? length - 1 : length;
  }
}

}  // namespace tevrak::platform::internal
