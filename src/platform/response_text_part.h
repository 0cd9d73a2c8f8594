// The part of a response text where a short ASCII declaration begins (such
// as a page's "charset=NAME" in its markup), found without the whole text
// being made: for a body that is not UTF-8 the text is about three times
// the body (every byte a U+FFFD), so the request object decodes only the
// part found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tevrak::platform {

// Where lead first occurs in bytes followed by a byte not in stops, and
// where the run of bytes not in stops that follows it ends (at the next
// byte in stops, or at the end). lead's letters match in either ASCII case;
// lead and stops are ASCII, lead is not empty. In UTF-8 text this is the
// first match of lead([^stops]+), ASCII case ignored in lead.
struct LeadAndRun {
  std::size_t begin = 0;     // where lead begins
  std::size_t runBegin = 0;  // where lead ends
  std::size_t end = 0;       // where the run ends
};
std::optional<LeadAndRun> findLeadAndRun(std::span<const std::uint8_t> bytes, std::string_view lead,
                                         std::string_view stops);

// The same search over decodeResponseText(body), for a body that it reads
// as UTF-8 (readsAsUtf8): the text of lead and its run, or std::nullopt.
// It is exact because the UTF-8 decoder never takes an ASCII byte into a
// U+FFFD or a character, so each ASCII byte of the body is in the text, in
// its order, and each run of other bytes becomes characters that are not
// ASCII; the run starts and ends at ASCII bytes or the end, where the
// decoder holds no partial sequence, so decoding it alone gives the same
// characters.
std::optional<std::string> findLeadAndRunInUtf8Body(std::span<const std::uint8_t> body, std::string_view lead,
                                                    std::string_view stops);

}  // namespace tevrak::platform
