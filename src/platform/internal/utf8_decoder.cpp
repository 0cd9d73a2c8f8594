#include <cstring>

#include "automation/utf8_validation.h"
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

// The end of the run of ASCII bytes that starts at position, eight bytes
// at a time: markup is mostly ASCII, and this loop is most of the work.
std::size_t skipAscii(Bytes bytes, std::size_t position) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (position + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + position, sizeof word);
    if ((word & kHighBits) != 0) break;
    position += 8;
  }
  while (position < bytes.size() && bytes[position] < 0x80) ++position;
  return position;
}

constexpr bool isContinuation(std::uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

// The length of a well-formed two- or three-byte sequence at position whose
// lead needs no range check of its second byte (most of Chinese, Japanese
// and Korean text), or 0 when readSequence must decide.
std::size_t commonSequenceLength(Bytes bytes, std::size_t position) noexcept {
  const std::uint8_t lead = bytes[position];
  const std::size_t left = bytes.size() - position;
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && isContinuation(bytes[position + 1]) ? 2 : 0;
  if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED) {
    return left >= 3 && isContinuation(bytes[position + 1]) && isContinuation(bytes[position + 2]) ? 3 : 0;
  }
  return 0;
}

// Calls validRun(begin, end) for each run of valid text and replacement()
// for each invalid sequence, in order.
template <typename ValidRun, typename Replacement>
void forEachPiece(Bytes bytes, ValidRun validRun, Replacement replacement) {
  std::size_t runStart = 0;
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (bytes[position] < 0x80) {
      position = skipAscii(bytes, position);
      continue;
    }
    if (std::size_t length = commonSequenceLength(bytes, position)) {
      position += length;
      continue;
    }
    const Utf8Sequence sequence = readSequence(bytes.subspan(position));
    if (sequence.valid) {
      position += sequence.length;
      continue;
    }
    validRun(runStart, position);
    replacement();
    position += sequence.length;
    runStart = position;
  }
  validRun(runStart, bytes.size());
}

}  // namespace

void decodeUtf8(Bytes bytes, Utf8Output& output) {
  // Most bodies are valid throughout: one fast check, one copy.
  if (automation::isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    output.appendUtf8(bytes);
    return;
  }
  // A body in another charset read as UTF-8 is mostly U+FFFD, three bytes
  // for each bad byte: the text is measured first, so that its room is
  // reserved once rather than doubled as it grows.
  std::size_t size = 0;
  forEachPiece(
      bytes, [&](std::size_t begin, std::size_t end) { size += end - begin; }, [&] { size += 3; });
  output.reserve(size);
  // Valid text is copied in runs; only the bad bytes cost a call each.
  forEachPiece(
      bytes, [&](std::size_t begin, std::size_t end) { output.appendUtf8(bytes.subspan(begin, end - begin)); },
      [&] { output.appendReplacement(); });
}

}  // namespace tevrak::platform::internal
