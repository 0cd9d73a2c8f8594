// The lookup tables of the East Asian decoders: for each pointer (the
// position of a byte pair in its charset's grid, numbered the way the web's
// decoders number it) the code point it decodes to, or 0 for none.
//
// Each table is filled from iconv on first use, from the iconv charset whose
// mapping is closest to the web's, and then corrected where the two differ.
// Filling is thread-safe; the tables live until the process ends.
#pragma once

#include <span>

namespace tevrak::platform::internal {

// GB18030 two-byte sequences, lead 0x81-0xFE and trail 0x40-0x7E or
// 0x80-0xFE: pointer (lead - 0x81) * 190 + (trail - (trail < 0x7F ? 0x40 : 0x41)).
std::span<const char16_t> gb18030TwoByteIndex();

// GB18030 four-byte sequences below U+10000, pointers 0 to 39419 in the
// order of the sequences (0x81308130 is pointer 0).
std::span<const char16_t> gb18030FourByteIndex();

// Big5 with the Hong Kong extensions: pointer (lead - 0x81) * 157 +
// (trail - (trail < 0x7F ? 0x40 : 0x62)). The four pointers that decode to
// two code points are left to the decoder.
std::span<const char32_t> big5Index();

// EUC-KR with the unified Hangul extension: pointer (lead - 0x81) * 190 +
// (trail - 0x41).
std::span<const char16_t> eucKrIndex();

// JIS X 0208 with the Windows extensions, 94 rows of 94:
// pointer (row - 1) * 94 + (cell - 1).
std::span<const char16_t> jis0208Index();

// JIS X 0212, numbered as JIS X 0208.
std::span<const char16_t> jis0212Index();

}  // namespace tevrak::platform::internal
