/*
 * Picks the decoder for an encoding and returns the UTF-8 text it builds. decodeText makes the
 * output buffer, decodeInto passes the bytes on to one decoder, which appends to that buffer, and
 * take() then gives up the text. Nothing here is kept between calls, so a character split over two
 * calls is not joined.
 */
#include "platform/text_decoder.h"

#include <algorithm>
#include <array>

#include "decoders.h"
#include "utf8_output.h"

namespace tevrak::platform {
namespace {

using internal::Bytes;

// The size is compared first so that std::equal stays inside a short input: EF BB alone comes back
// unchanged and is decoded as text. One call removes one mark, so a second one in a row stays.
Bytes withoutPrefix(Bytes bytes, std::span<const std::uint8_t> prefix) noexcept {
  const bool present = bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
  return present ? bytes.subspan(prefix.size()) : bytes;
}

constexpr std::array<std::uint8_t, 3> kUtf8Bom{0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> kUtf16LeBom{0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BeBom{0xFE, 0xFF};

void decodeInto(Bytes bytes, Encoding encoding, internal::Utf8Output& output) {
  switch (encoding) {
    case Encoding::Utf8:
      return internal::decodeUtf8(withoutPrefix(bytes, kUtf8Bom), output);
    case Encoding::Utf16Le:
      return internal::decodeUtf16(withoutPrefix(bytes, kUtf16LeBom), internal::ByteOrder::LittleEndian, output);
    case Encoding::Utf16Be:
      return internal::decodeUtf16(withoutPrefix(bytes, kUtf16BeBom), internal::ByteOrder::BigEndian, output);
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return internal::decodeGb18030(bytes, output);
    case Encoding::Big5:
      return internal::decodeBig5(bytes, output);
    case Encoding::EucJp:
      return internal::decodeEucJp(bytes, output);
    case Encoding::Iso2022Jp:
      return internal::decodeIso2022Jp(bytes, output);
    case Encoding::ShiftJis:
      return internal::decodeShiftJis(bytes, output);
    case Encoding::EucKr:
      return internal::decodeEucKr(bytes, output);
    case Encoding::XUserDefined:
      return internal::decodeXUserDefined(bytes, output);
    case Encoding::Replacement:
      if (!bytes.empty()) output.appendReplacement();
      return;
    // Any encoding without a case of its own ends up here, so a new multi-byte one needs a case
    // above.
    default:
      return internal::decodeSingleByte(bytes, encoding, output);
  }
}

}  // namespace

std::string decodeText(std::span<const std::uint8_t> bytes, Encoding encoding) {
  internal::Utf8Output output;
  decodeInto(bytes, encoding, output);
  return output.take();
}

}  // namespace tevrak::platform
