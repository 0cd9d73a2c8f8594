#include "platform/response_text_part.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "decoders.h"
#include "utf8_output.h"

namespace tevrak::platform {

namespace {

constexpr std::uint8_t lowerAscii(std::uint8_t byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

bool equalsIgnoringAsciiCase(std::span<const std::uint8_t> bytes, std::string_view ascii) noexcept {
  return std::equal(bytes.begin(), bytes.end(), ascii.begin(), ascii.end(), [](std::uint8_t byte, char letter) {
    return lowerAscii(byte) == lowerAscii(static_cast<std::uint8_t>(letter));
  });
}

// The first place at or after from that holds last in either case.
std::size_t findIgnoringCase(std::span<const std::uint8_t> bytes, std::size_t from, std::uint8_t last) noexcept {
  const std::uint8_t lower = lowerAscii(last);
  if (lower < 'a' || lower > 'z') {  // no other case: the library's search
    const void* found = std::memchr(bytes.data() + from, last, bytes.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data()) : bytes.size();
  }
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (lowerAscii(bytes[i]) == lower) return i;
  }
  return bytes.size();
}

}  // namespace

std::optional<LeadAndRun> findLeadAndRun(std::span<const std::uint8_t> bytes, std::string_view lead,
                                         std::string_view stops) {
  if (lead.empty() || bytes.size() < lead.size()) return std::nullopt;
  std::array<bool, 256> stop{};
  for (char c : stops) stop[static_cast<std::uint8_t>(c)] = true;
  // Searched by lead's last character, which in "charset=" is the rarest.
  const auto last = static_cast<std::uint8_t>(lead.back());
  for (std::size_t at = findIgnoringCase(bytes, lead.size() - 1, last); at < bytes.size();
       at = findIgnoringCase(bytes, at + 1, last)) {
    const std::size_t begin = at + 1 - lead.size();
    const std::size_t runBegin = at + 1;
    if (runBegin == bytes.size() || stop[bytes[runBegin]]) continue;
    if (!equalsIgnoringAsciiCase(bytes.subspan(begin, lead.size()), lead)) continue;
    std::size_t end = runBegin + 1;
    while (end < bytes.size() && !stop[bytes[end]]) ++end;
    return LeadAndRun{begin, runBegin, end};
  }
  return std::nullopt;
}

std::optional<std::string> findLeadAndRunInUtf8Body(std::span<const std::uint8_t> body, std::string_view lead,
                                                    std::string_view stops) {
  const std::optional<LeadAndRun> found = findLeadAndRun(body, lead, stops);
  if (!found) return std::nullopt;
  internal::Utf8Output output;
  // lead's bytes are ASCII; the run is decoded with no byte-order mark
  // dropped, since it does not begin the text.
  internal::decodeUtf8(body.subspan(found->begin, found->end - found->begin), output);
  return output.take();
}

}  // namespace tevrak::platform
