// The markup stage of the charset detection, "charset=([^><\"']+)" with
// letters compared without regard to case, found in the body's bytes rather
// than in the response text.
//
// The response text is the body decoded as UTF-8, each faulty sequence
// replaced by U+FFFD; ASCII bytes stay as they are, and no character outside
// ASCII matches a letter of "charset=" or one of the four stops. So the
// text's first match stands where the bytes' first match does, and its
// group is the same run when that run is all ASCII. Decoding a body in
// another charset as UTF-8 is slow (nearly every byte is a fault) and its
// text is thrown away, so the detection reads the text only when the run
// holds other bytes.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::fetch {

struct MarkupCharset {
  bool declares = false;
  std::string run;  // the group, untrimmed, when declares
};

// std::nullopt when the first match's run holds a byte outside ASCII: the
// response text must then be searched.
inline std::optional<MarkupCharset> markupCharsetInBytes(std::string_view body) {
  constexpr std::string_view kName = "charset=";
  constexpr std::string_view kStops = "><\"'";
  for (std::size_t at = body.find('='); at != std::string_view::npos; at = body.find('=', at + 1)) {
    if (at < kName.size() - 1) continue;
    const std::size_t start = at + 1 - kName.size();
    bool named = true;
    for (std::size_t i = 0; named && i + 1 < kName.size(); ++i) {
      named = static_cast<char>(body[start + i] | 0x20) == kName[i];
    }
    if (!named || at + 1 >= body.size() || kStops.find(body[at + 1]) != std::string_view::npos) continue;
    const std::size_t end = std::min(body.find_first_of(kStops, at + 1), body.size());
    const std::string_view run = body.substr(at + 1, end - at - 1);
    for (const char byte : run) {
      if (static_cast<unsigned char>(byte) >= 0x80) return std::nullopt;
    }
    return MarkupCharset{true, std::string(run)};
  }
  return MarkupCharset{};
}

}  // namespace tevrak::fetch
