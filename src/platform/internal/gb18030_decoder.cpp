#include <algorithm>
#include <vector>

#include "code_point_index.h"
#include "decoders.h"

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

// Pairs carry most Chinese text, so their table is indexed by the two bytes
// themselves and holds the UTF-8 ready to copy: up to three bytes, with the
// count in the top byte; 0 where the pair decodes to nothing.
std::vector<std::uint32_t> buildPairTable() {
  const std::span<const char16_t> index = gb18030TwoByteIndex();
  std::vector<std::uint32_t> table(0x10000);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char16_t codePoint = index[(lead - 0x81) * 190 + (trail - (trail < 0x7F ? 0x40 : 0x41))];
      if (codePoint == 0) continue;
      char bytes[4] = {};
      const auto length = static_cast<std::uint32_t>(writeUtf8(bytes, codePoint) - bytes);
      table[lead << 8 | trail] = length << 24 | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                                 static_cast<unsigned char>(bytes[0]);
    }
  }
  return table;
}

std::span<const std::uint32_t> pairTable() {
  static const std::vector<std::uint32_t> table = buildPairTable();
  return table;
}

char* writeReplacement(char* out) noexcept { return writeUtf8(out, kReplacementCharacter); }

// Decodes the sequences that start in [position, chunkEnd); a sequence may
// run past chunkEnd up to the end of `bytes`. No step writes more than three
// bytes for each byte it consumes, which is what the caller makes room for.
class Gb18030Chunk {
 public:
  Gb18030Chunk(Bytes bytes, std::span<const std::uint32_t> pairs, std::span<const char16_t> fourByte)
      : data_(bytes.data()), size_(bytes.size()), pairs_(pairs), fourByte_(fourByte) {}

  // Returns the new position; `out` moves past what was written.
  std::size_t run(std::size_t position, std::size_t chunkEnd, char*& out) const noexcept {
    while (position < chunkEnd) {
      const std::uint8_t lead = data_[position];
      if (lead < 0x80) {
        *out++ = static_cast<char>(lead);
        ++position;
      } else if (!isLead(lead)) {
        // 0x80 alone is the euro sign, as in the Windows code page.
        out = writeUtf8(out, lead == 0x80 ? U'\u20AC' : kReplacementCharacter);
        ++position;
      } else if (position + 1 == size_) {
        out = writeReplacement(out);
        ++position;
      } else if (const std::uint32_t packed = pairs_[lead << 8 | data_[position + 1]]) {
        out[0] = static_cast<char>(packed);
        out[1] = static_cast<char>(packed >> 8);
        out[2] = static_cast<char>(packed >> 16);
        out += packed >> 24;
        position += 2;
      } else if (isDigit(data_[position + 1])) {
        position = readFourBytes(position, out);
      } else {
        // A bad trail byte is swallowed with the lead unless it is ASCII.
        out = writeReplacement(out);
        position += data_[position + 1] < 0x80 ? 1 : 2;
      }
    }
    return position;
  }

 private:
  std::size_t readFourBytes(std::size_t position, char*& out) const noexcept {
    const std::size_t left = size_ - position;
    // A sequence cut off by the end of the input is one error.
    if (left == 2 || (left == 3 && isLead(data_[position + 2]))) {
      out = writeReplacement(out);
      return size_;
    }
    // A bad third or fourth byte spoils only the lead: the digit after it
    // is read again, as ASCII.
    if (!isLead(data_[position + 2]) || !isDigit(data_[position + 3])) {
      out = writeReplacement(out);
      return position + 1;
    }
    const char32_t codePoint = fourByteCodePoint(fourBytePointer(data_ + position), fourByte_);
    out = writeUtf8(out, codePoint != 0 ? codePoint : kReplacementCharacter);
    return position + 4;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::span<const std::uint32_t> pairs_;
  std::span<const char16_t> fourByte_;
};

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

void decodeGb18030(Bytes bytes, Utf8Output& output) {
  const Gb18030Chunk reader(bytes, pairTable(), gb18030FourByteIndex());
  // ASCII stays one byte and a pair becomes at most three bytes, so this is
  // the size of valid text or a little more; only invalid bytes can need
  // more, which claim() then finds for the chunk that holds them.
  const auto high = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x80; }));
  output.reserve(bytes.size() - high + (high * 3 + 1) / 2 + 16);
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t chunkEnd = std::min(bytes.size(), position + kChunkSize);
    // A sequence starting in the chunk may reach three bytes past its end.
    char* out = output.claim(3 * (chunkEnd - position + 3));
    position = reader.run(position, chunkEnd, out);
    output.commitUpTo(out);
  }
}

}  // namespace tevrak::platform::internal
