// Runs a whole input through iconv into UTF-8, for the charsets whose iconv
// mapping is already the web's mapping and where only the handling of bad
// bytes differs. Each of iconv's three stops is handled on its own:
//   - an invalid sequence goes to the charset's recovery rule, which says
//     how many bytes the bad sequence covers and what stands for it;
//   - an incomplete sequence at the end becomes one U+FFFD, as the web's
//     decoders end every charset;
//   - a full output buffer grows and conversion goes on where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/iconv_descriptor.h"
#include "utf8_output.h"

namespace tevrak::platform::internal {

struct Recovery {
  std::size_t length;  // bytes taken from the front of the input; at least one
  char32_t codePoint;  // what stands for them, usually U+FFFD
};

// Called with the input from the byte iconv refused to its end.
using RecoveryRule = Recovery (*)(std::span<const std::uint8_t> rest) noexcept;

// `descriptor` must convert to UTF-8. `initialRoom` is how much output to
// make room for before the first call; the output grows past it as needed.
void convertWithIconv(IconvDescriptor& descriptor, std::span<const std::uint8_t> input, RecoveryRule recover,
                      std::size_t initialRoom, Utf8Output& output);

}  // namespace tevrak::platform::internal
