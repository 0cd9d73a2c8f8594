// One decoder per family of encodings. Each appends the UTF-8 for the whole
// of `bytes` to `output`, with U+FFFD wherever the web's decoder for that
// encoding reports an error, and as many of them. Byte-order marks are the
// caller's business.
#pragma once

#include <cstdint>
#include <span>

#include "platform/encoding.h"
#include "utf8_output.h"

namespace tevrak::platform::internal {

using Bytes = std::span<const std::uint8_t>;

void decodeUtf8(Bytes bytes, Utf8Output& output);
enum class ByteOrder { BigEndian, LittleEndian };
void decodeUtf16(Bytes bytes, ByteOrder order, Utf8Output& output);

// `encoding` must be one of the encodings of one byte per character
// (IBM866 through x-mac-cyrillic in enum class Encoding).
void decodeSingleByte(Bytes bytes, Encoding encoding, Utf8Output& output);
void decodeXUserDefined(Bytes bytes, Utf8Output& output);

// GBK and gb18030 share this decoder, four-byte sequences included.
void decodeGb18030(Bytes bytes, Utf8Output& output);
void decodeBig5(Bytes bytes, Utf8Output& output);
void decodeEucKr(Bytes bytes, Utf8Output& output);
void decodeEucJp(Bytes bytes, Utf8Output& output);
void decodeIso2022Jp(Bytes bytes, Utf8Output& output);
void decodeShiftJis(Bytes bytes, Utf8Output& output);

}  // namespace tevrak::platform::internal
