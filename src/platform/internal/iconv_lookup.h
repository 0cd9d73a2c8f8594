// IconvLookup: asks iconv what one short byte sequence of a charset means.
// The decoders' lookup tables are filled this way when they are first used,
// so their mappings come from the C library rather than from copies kept
// here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/iconv_descriptor.h"

namespace tevrak::platform::internal {

class IconvLookup {
 public:
  // Throws AutomationError when iconv has no conversion from `charset`.
  explicit IconvLookup(const std::string& charset);

  // The code points that `bytes` decode to from the initial state, or an
  // empty string when iconv does not convert the whole sequence.
  std::u32string lookUp(std::initializer_list<std::uint8_t> bytes);

  // The single code point that `bytes` decode to, or 0 when they decode to
  // nothing or to more than one.
  char32_t lookUpOne(std::initializer_list<std::uint8_t> bytes);

 private:
  IconvDescriptor descriptor_;
};

}  // namespace tevrak::platform::internal
