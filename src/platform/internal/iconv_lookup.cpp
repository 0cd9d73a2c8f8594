#include "iconv_lookup.h"

#include <array>
#include <span>

namespace tevrak::platform::internal {

// UCS-4LE rather than the host's order, so that reading the result back
// does not depend on the machine.
IconvLookup::IconvLookup(const std::string& charset) : descriptor_("UCS-4LE", charset) {}

std::u32string IconvLookup::lookUp(std::initializer_list<std::uint8_t> bytes) {
  descriptor_.reset();
  std::span<const std::uint8_t> input(bytes.begin(), bytes.size());
  // A few code points at most come out of one sequence.
  std::array<char, 64> buffer{};
  std::span<char> room(buffer);
  if (descriptor_.convert(input, room) != IconvDescriptor::Stop::Complete || !input.empty()) return {};
  if (descriptor_.finish(room) != IconvDescriptor::Stop::Complete) return {};

  const std::size_t written = buffer.size() - room.size();
  std::u32string codePoints;
  for (std::size_t offset = 0; offset + 4 <= written; offset += 4) {
    const auto byteAt = [&](std::size_t index) {
      return static_cast<char32_t>(static_cast<unsigned char>(buffer[offset + index]));
    };
    codePoints.push_back(byteAt(0) | byteAt(1) << 8 | byteAt(2) << 16 | byteAt(3) << 24);
  }
  return codePoints;
}

char32_t IconvLookup::lookUpOne(std::initializer_list<std::uint8_t> bytes) {
  const std::u32string codePoints = lookUp(bytes);
  return codePoints.size() == 1 ? codePoints.front() : 0;
}

}  // namespace tevrak::platform::internal
