/*
 * Decodes Big5 in one pass, turning each lead and trail byte into a pointer into the shared table.
 * A pointer is tried first as a letter with a combining mark, then in the table, and what neither
 * resolves becomes U+FFFD.
 */
#include "code_point_index.h"
#include "decoders.h"

namespace tevrak::platform::internal {
namespace {

constexpr bool isLead(std::uint8_t byte) noexcept { return byte >= 0x81 && byte <= 0xFE; }

// Four Hong Kong pairs stand for a letter with a combining mark, for which
// Unicode has no precomposed character.
bool appendCombiningPair(std::uint32_t pointer, Utf8Output& output) {
  // Pointer 1133 is 7 * 157 + 34, the pair 0x8862. These come before the table lookup because a
  // table entry holds a single code point.
  switch (pointer) {
    case 1133:
      output.append(U'\u00CA');
      output.append(U'\u0304');
      return true;
    case 1135:
      output.append(U'\u00CA');
      output.append(U'\u030C');
      return true;
    case 1164:
      output.append(U'\u00EA');
      output.append(U'\u0304');
      return true;
    case 1166:
      output.append(U'\u00EA');
      output.append(U'\u030C');
      return true;
    default:
      return false;
  }
}

}  // namespace

void decodeBig5(Bytes bytes, Utf8Output& output) {
  const std::span<const char32_t> index = big5Index();
  output.reserve(bytes.size() + bytes.size() / 2 + 4);

  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::uint8_t lead = bytes[position];
    if (lead < 0x80) {
      output.appendAscii(lead);
      ++position;
      continue;
    }
    // The end test also guards the read of the trail byte below.
    if (!isLead(lead) || position + 1 == bytes.size()) {
      output.appendReplacement();
      ++position;
      continue;
    }
    const std::uint8_t trail = bytes[position + 1];
    if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) {
      // Trails 0x40-0x7E give 0 to 62 and 0xA1-0xFE give 63 to 156, so the gap between them takes
      // no slots.
      const std::uint32_t pointer = (lead - 0x81u) * 157 + (trail - (trail < 0x7F ? 0x40u : 0x62u));
      if (appendCombiningPair(pointer, output)) {
        position += 2;
        continue;
      }
      if (const char32_t codePoint = index[pointer]) {
        output.append(codePoint);
        position += 2;
        continue;
      }
    }
    // A bad trail byte is swallowed with the lead unless it is ASCII.
    output.appendReplacement();
    // 81 41 has no table entry and gives U+FFFD, then A; 81 FF gives a single U+FFFD.
    position += trail < 0x80 ? 1 : 2;
  }
}

}  // namespace tevrak::platform::internal
