/*
 * Decodes EUC-KR in one pass, looking up each lead and trail pair in the shared table; a zero
 * entry is handled like a bad trail byte.
 */
#include "code_point_index.h"
#include "decoders.h"

namespace tevrak::platform::internal {

void decodeEucKr(Bytes bytes, Utf8Output& output) {
  const std::span<const char16_t> index = eucKrIndex();
  output.reserve(bytes.size() + bytes.size() / 2 + 4);

  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::uint8_t lead = bytes[position];
    if (lead < 0x80) {
      output.appendAscii(lead);
      ++position;
      continue;
    }
    // Ruling out 0x80 and 0xFF keeps the table row within 0 to 125.
    if (lead == 0x80 || lead == 0xFF || position + 1 == bytes.size()) {
      output.appendReplacement();
      ++position;
      continue;
    }
    const std::uint8_t trail = bytes[position + 1];
    if (trail >= 0x41 && trail <= 0xFE) {
      // B0 A1 gives 47 * 190 + 96 = 9026.
      if (const char16_t codePoint = index[(lead - 0x81u) * 190 + (trail - 0x41u)]) {
        output.append(codePoint);
        position += 2;
        continue;
      }
    }
    // A bad trail byte is swallowed with the lead unless it is ASCII.
    output.appendReplacement();
    position += trail < 0x80 ? 1 : 2;
  }
}

}  // namespace tevrak::platform::internal
