// Turns bytes in a named encoding into UTF-8 text, as a browser's decoder
// does: never failing on bad input, but putting U+FFFD where the bytes are
// not valid in the encoding, exactly where and as often as the web's
// decoders do.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/encoding.h"

namespace tevrak::platform {

// Decodes all of `bytes` as `encoding` and returns valid UTF-8.
//  - A byte-order mark that matches the encoding (EF BB BF for UTF-8, FF FE
//    for UTF-16LE, FE FF for UTF-16BE) is dropped; any other is kept as text.
//  - GBK is decoded as gb18030, four-byte sequences included, since pages
//    labelled GBK or GB2312 are written in it.
//  - Encoding::Replacement gives one U+FFFD for non-empty input.
//  - Unpaired UTF-16 surrogates become U+FFFD.
// Throws AutomationError only when the C library lacks a charset that the
// decoder is built on, or on exhaustion of memory.
std::string decodeText(std::span<const std::uint8_t> bytes, Encoding encoding);

}  // namespace tevrak::platform
