/*
 * Picks the decoder from the body's first bytes alone, and tells callers beforehand when decoding
 * can be skipped or limited to a part.
 */
#include "platform/response_text_decoding.h"

#include "automation/utf8_validation.h"
#include "platform/text_decoder.h"

namespace tevrak::platform {

std::string decodeResponseText(std::span<const std::uint8_t> body, std::string_view /*contentType*/) {
  if (body.size() >= 2 && body[0] == 0xFF && body[1] == 0xFE) return decodeText(body, Encoding::Utf16Le);
  if (body.size() >= 2 && body[0] == 0xFE && body[1] == 0xFF) return decodeText(body, Encoding::Utf16Be);
  return decodeText(body, Encoding::Utf8);
}

bool readsAsUtf8(std::span<const std::uint8_t> body) noexcept {
  // Must mirror the two mark tests in decodeResponseText; a lone FE is too short for a mark and
  // reads as UTF-8.
  return !(body.size() >= 2 && ((body[0] == 0xFF && body[1] == 0xFE) || (body[0] == 0xFE && body[1] == 0xFF)));
}

bool decodesToItself(std::span<const std::uint8_t> body) {
  // A marked body is valid UTF-8 too, but decoding drops those three bytes.
  const bool utf8Mark = body.size() >= 3 && body[0] == 0xEF && body[1] == 0xBB && body[2] == 0xBF;
  return readsAsUtf8(body) && !utf8Mark &&
         automation::isValidUtf8(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace tevrak::platform
