// IconvDescriptor: one iconv conversion, owned. Every iconv call of this
// project goes through here, so each failure names the call and the C
// library's own words.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <span>
#include <string>

#include "automation/unique_handle.h"

namespace tevrak::platform {

class IconvDescriptor {
 public:
  // How a call to convert() stopped. Each kind asks something different of
  // the caller, so none of them is an exception.
  enum class Stop {
    Complete,         // all input converted
    InvalidSequence,  // EILSEQ: the input at the front is not valid in the source charset
    IncompleteInput,  // EINVAL: the input ends inside a sequence
    OutputFull,       // E2BIG: no room for the next character
  };

  // Opens a conversion from `fromCode` to `toCode` (iconv charset names).
  // Throws AutomationError naming iconv_open, both charsets and strerror
  // when the C library has no such conversion.
  IconvDescriptor(const std::string& toCode, const std::string& fromCode);

  // Converts from the front of `input` into the front of `output` and moves
  // both past what was read and written. Throws AutomationError for any
  // error other than the three stops above.
  Stop convert(std::span<const std::uint8_t>& input, std::span<char>& output);

  // Writes what a stateful target charset needs to end the output (a shift
  // back to its initial state); nothing for UTF-8. Returns OutputFull when
  // that does not fit.
  Stop finish(std::span<char>& output);

  // Back to the initial state, forgetting any partial shift state.
  void reset() noexcept;

 private:
  static void close(iconv_t descriptor) noexcept;

  automation::UniqueHandle<iconv_t, &IconvDescriptor::close, std::intptr_t{-1}> handle_;
};

}  // namespace tevrak::platform
