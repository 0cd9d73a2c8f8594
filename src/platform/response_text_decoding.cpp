#include "platform/response_text_decoding.h"

#include "platform/text_decoder.h"

namespace tevrak::platform {

std::string decodeResponseText(std::span<const std::uint8_t> body, std::string_view /*contentType*/) {
  if (body.size() >= 2 && body[0] == 0xFF && body[1] == 0xFE) return decodeText(body, Encoding::Utf16Le);
  if (body.size() >= 2 && body[0] == 0xFE && body[1] == 0xFF) return decodeText(body, Encoding::Utf16Be);
  return decodeText(body, Encoding::Utf8);
}

}  // namespace tevrak::platform
