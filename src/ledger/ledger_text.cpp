/*
 * Picks the encoding of a ledger and returns its text. The strongest evidence is tried first: a
 * byte-order mark, then a declaration in the first line, then whether the bytes are valid UTF-8,
 * with GBK as the last resort.
 */
#include "ledger/ledger_text.h"

#include <cstdint>
#include <span>

#include "automation/utf8_validation.h"
#include "automation/variant_coerce.h"
#include "platform/encoding.h"
#include "platform/text_decoder.h"

namespace tevrak::ledger {

namespace {

using platform::Encoding;

std::string decoded(std::string_view bytes, Encoding encoding) {
  return platform::decodeText(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), encoding);
}

// "# encoding: gbk", "#charset=GB18030": the encoding a first comment line names.
std::optional<Encoding> declaredEncoding(std::string_view bytes) {
  if (bytes.empty() || bytes.front() != '#') return std::nullopt;
  // Looks no further than the first line, and at most 200 bytes of it.
  std::string_view line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), std::size_t{200}));
  const std::string lowered = automation::toLowerAscii(line);
  for (std::string_view word : {"encoding", "charset", "编码"}) {
    const std::size_t at = lowered.find(word);
    if (at == std::string::npos) continue;
    std::size_t rest = at + word.size();
    while (rest < lowered.size() && (lowered[rest] == ' ' || lowered[rest] == ':' || lowered[rest] == '=')) ++rest;
    // In "# encoding: gbk,,," the label starts at offset 12 and ends at the comma, so trailing
    // cells do not spoil it.
    std::size_t end = rest;
    while (end < lowered.size() && lowered[end] != ' ' && lowered[end] != ',' && lowered[end] != ';') ++end;
    // The first word found decides; the others are not tried after it.
    return platform::encodingForLabel(std::string_view(lowered).substr(rest, end - rest));
  }
  return std::nullopt;
}

}  // namespace

std::string ledgerText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decoded(bytes, Encoding::Utf8);
  if (bytes.starts_with("\xFF\xFE")) return decoded(bytes, Encoding::Utf16Le);
  if (bytes.starts_with("\xFE\xFF")) return decoded(bytes, Encoding::Utf16Be);
  if (const auto declared = declaredEncoding(bytes)) return decoded(bytes, *declared);
  // Must come before the GBK fallback, which would misread UTF-8 text.
  if (automation::isValidUtf8(bytes)) return std::string(bytes);
  return decoded(bytes, Encoding::Gbk);
}

}  // namespace tevrak::ledger
