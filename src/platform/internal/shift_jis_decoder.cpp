#include "decoders.h"
#include "iconv_stream.h"

namespace tevrak::platform::internal {
namespace {

constexpr bool isLead(std::uint8_t byte) noexcept {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The Windows code page in iconv maps every pair as the web does; they part
// only on 0x80, which the web passes through, and on what a bad pair
// swallows: a lead byte takes the byte after it along unless that byte is
// ASCII, which then stands on its own.
Recovery recoverShiftJis(Bytes rest) noexcept {
  const std::uint8_t byte = rest[0];
  if (byte == 0x80) return {1, U'\u0080'};
  if (isLead(byte) && rest.size() > 1 && rest[1] >= 0x80) return {2, kReplacementCharacter};
  return {1, kReplacementCharacter};
}

}  // namespace

void decodeShiftJis(Bytes bytes, Utf8Output& output) {
  IconvDescriptor descriptor("UTF-8", "CP932");
  // Japanese text is mostly pairs, which become three bytes each.
  convertWithIconv(descriptor, bytes, recoverShiftJis, bytes.size() / 2 * 3 + 4, output);
}

}  // namespace tevrak::platform::internal
