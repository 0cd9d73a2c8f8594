// How the request object turns a response body into text: UTF-8 unless the
// body itself says UTF-16 with a byte-order mark. The charset parameter of
// the content type is deliberately not consulted, so that a body labelled
// with a wrong or unknown charset still keeps its ASCII markup readable;
// pages that need a legacy charset decode the raw body through the text
// stream instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tevrak::platform {

// The body as UTF-8 text:
//  - starting with FF FE or FE FF: UTF-16 in that byte order, the mark dropped;
//  - otherwise UTF-8, with a leading EF BB BF dropped and U+FFFD for bytes
//    that are not UTF-8.
// `contentType` is the response's Content-Type header. Its charset
// parameter, whether it names UTF-8, another charset or nothing, does not
// change the result.
std::string decodeResponseText(std::span<const std::uint8_t> body, std::string_view contentType);

// Whether decodeResponseText reads body as UTF-8: it has no UTF-16 mark.
bool readsAsUtf8(std::span<const std::uint8_t> body) noexcept;

// Whether decodeResponseText gives back the body's own bytes: valid UTF-8
// with no byte-order mark, so the text can share the body's storage.
bool decodesToItself(std::span<const std::uint8_t> body);

}  // namespace tevrak::platform
