#include "decoders.h"
#include "iconv_stream.h"

namespace tevrak::platform::internal {
namespace {

// iconv refuses a lone surrogate: the web replaces that one code unit and
// goes on with the next, which may start a valid pair.
Recovery recoverUtf16(Bytes) noexcept { return {2, kReplacementCharacter}; }

}  // namespace

void decodeUtf16(Bytes bytes, ByteOrder order, Utf8Output& output) {
  // The charsets without a byte order in their name would read a leading
  // BOM themselves; these two leave it to the caller.
  IconvDescriptor descriptor("UTF-8", order == ByteOrder::BigEndian ? "UTF-16BE" : "UTF-16LE");
  // Two bytes become at most three.
  convertWithIconv(descriptor, bytes, recoverUtf16, bytes.size() / 2 * 3 + 4, output);
}

}  // namespace tevrak::platform::internal
