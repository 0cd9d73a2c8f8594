// Every charset decoder in the label table, on the same bytes: the text is
// valid UTF-8 and the same on a second decode; printable ASCII decodes to
// itself in every encoding but UTF-16 and the replacement encoding.
#include <algorithm>
#include <set>
#include <string>

#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "platform/encoding.h"
#include "platform/text_decoder.h"

namespace {

using tevrak::fuzz::check;
using tevrak::platform::Encoding;

std::set<Encoding> everyEncoding() {
  std::set<Encoding> encodings;
  for (const auto& label : tevrak::platform::allEncodingLabels()) encodings.insert(label.encoding);
  return encodings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::set<Encoding> encodings = everyEncoding();
  const std::span<const std::uint8_t> bytes(data, size);
  const bool printableAscii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\r' || byte == '\t';
  });
  for (Encoding encoding : encodings) {
    const std::string text = tevrak::platform::decodeText(bytes, encoding);
    const std::string_view name = tevrak::platform::encodingName(encoding);
    check(tevrak::automation::isValidUtf8(text), "not valid UTF-8 from", name);
    check(tevrak::platform::decodeText(bytes, encoding) == text, "a second decode differs for", name);
    const bool asciiKeeps =
        encoding != Encoding::Utf16Le && encoding != Encoding::Utf16Be && encoding != Encoding::Replacement;
    if (asciiKeeps && printableAscii) check(text == tevrak::fuzz::asText(data, size), "ASCII changed in", name);
  }
  return 0;
}
