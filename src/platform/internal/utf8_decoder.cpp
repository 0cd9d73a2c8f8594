#include "decoders.h"

namespace tevrak::platform::internal {
namespace {

struct Utf8Sequence {
  std::size_t length;  // bytes it covers; for an invalid one, the bytes one U+FFFD replaces
  bool valid;
};

// Reads the sequence at the front of `bytes` (which starts with a byte of
// 0x80 or more). An invalid sequence covers its maximal subpart: the lead
// and the continuation bytes that were still acceptable, so the first byte
// that breaks the sequence starts the next one.
Utf8Sequence readSequence(Bytes bytes) noexcept {
  const std::uint8_t lead = bytes[0];
  std::size_t needed = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  std::size_t length = 1;
  for (; length <= needed; ++length) {
    if (length == bytes.size()) return {length, false};
    const std::uint8_t byte = bytes[length];
    if (byte < lower || byte > upper) return {length, false};
    lower = 0x80;
    upper = 0xBF;
  }
  return {length, true};
}

}  // namespace

void decodeUtf8(Bytes bytes, Utf8Output& output) {
  output.reserve(bytes.size());
  std::size_t runStart = 0;
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (bytes[position] < 0x80) {
      ++position;
      continue;
    }
    const Utf8Sequence sequence = readSequence(bytes.subspan(position));
    if (sequence.valid) {
      position += sequence.length;
      continue;
    }
    // Valid text is copied in runs; only the bad bytes cost a call each.
    output.appendUtf8(bytes.subspan(runStart, position - runStart));
    output.appendReplacement();
    position += sequence.length;
    runStart = position;
  }
  output.appendUtf8(bytes.subspan(runStart));
}

}  // namespace tevrak::platform::internal
