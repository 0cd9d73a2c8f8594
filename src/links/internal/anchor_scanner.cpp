#include "anchor_scanner.h"

#include <string.h>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tevrak::links {

namespace {

// Whether text holds literal at offset, letters compared without regard to
// case. literal is lower case; only ASCII letters have other cases here (the
// pattern's ignore-case rule gives no character outside ASCII an ASCII
// equivalent).
bool holdsFolded(std::string_view text, std::size_t offset, std::string_view literal) noexcept {
  if (offset > text.size() || text.size() - offset < literal.size()) return false;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char expected = literal[i];
    const char actual = text[offset + i];
    const bool letter = expected >= 'a' && expected <= 'z';
    if (letter ? static_cast<char>(actual | 0x20) != expected : actual != expected) return false;
  }
  return true;
}

// The characters that end the address's run: [^\1\t> ] (\1 in a class is
// the character U+0001).
constexpr std::array<bool, 256> kRunStops = [] {
  std::array<bool, 256> stops{};
  stops[0x01] = true;
  stops['\t'] = true;
  stops['>'] = true;
  stops[' '] = true;
  return stops;
}();

// The first stop of the run at or after from, or the end of text.
std::size_t findRunStop(std::string_view text, std::size_t from) noexcept {
  std::size_t at = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: addresses are tens of bytes long.
  const __m128i one = _mm_set1_epi8(0x01);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i space = _mm_set1_epi8(' ');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, one), _mm_cmpeq_epi8(bytes, tab)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, greater), _mm_cmpeq_epi8(bytes, space)));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (at < text.size() && !kRunStops[static_cast<unsigned char>(text[at])]) ++at;
  return at;
}

std::size_t find(std::string_view text, char byte, std::size_t from) noexcept {
  if (from >= text.size()) return std::string_view::npos;
  const void* found = ::memchr(text.data() + from, byte, text.size() - from);
  return found == nullptr ? std::string_view::npos : static_cast<const char*>(found) - text.data();
}

}  // namespace

std::optional<AnchorMatch> AnchorScanner::next() noexcept {
  if (finished_) return std::nullopt;
  const std::size_t opening = findOpening(position_);
  if (opening != kNone) {
    // "<a" and at least one character before "href=".
    for (std::size_t href = findHref(opening + 3); href != kNone; href = findHref(href + 1)) {
      if (auto match = tailAt(href)) {
        position_ = matchEnd_;
        return match;
      }
    }
  }
  finished_ = true;
  return std::nullopt;
}

std::optional<AnchorMatch> AnchorScanner::tailAt(std::size_t href) noexcept {
  std::size_t address = href + 5;
  std::size_t addressEnd = kNone;
  if (address < page_.size() && (page_[address] == '\'' || page_[address] == '"')) {
    const char quote = page_[address];
    ++address;
    if (!holdsFolded(page_, address, "http://")) return std::nullopt;
    const std::size_t end = runEnd(address + 7);
    // The run gives back characters until the quote follows it, keeping one
    // after "http://".
    if (end > address + 8) addressEnd = lastQuote(quote, address + 8, end);
  } else {
    if (!holdsFolded(page_, address, "http://")) return std::nullopt;
    const std::size_t end = runEnd(address + 7);
    if (end > address + 7) addressEnd = end;
  }
  if (addressEnd == kNone) return std::nullopt;
  // The run holds no ">", so the first one after the address is the first
  // one after the run: the same for every choice of the address's end.
  const std::size_t tagEnd = nextTagEnd(addressEnd);
  if (tagEnd == kNone) return std::nullopt;
  const std::size_t closing = nextClosingTag(tagEnd + 2);
  if (closing == kNone) return std::nullopt;
  matchEnd_ = closing + 4;
  return AnchorMatch{page_.substr(address, addressEnd - address), page_.substr(tagEnd + 1, closing - tagEnd - 1)};
}

std::size_t AnchorScanner::findOpening(std::size_t from) const noexcept {
  for (std::size_t at = find(page_, '<', from); at != kNone; at = find(page_, '<', at + 1)) {
    if (holdsFolded(page_, at + 1, "a")) return at;
  }
  return kNone;
}

std::size_t AnchorScanner::findHref(std::size_t from) const noexcept {
  // "=" is the rarest byte of "href=".
  for (std::size_t at = find(page_, '=', from + 4); at != kNone; at = find(page_, '=', at + 1)) {
    if (holdsFolded(page_, at - 4, "href")) return at - 4;
  }
  return kNone;
}

std::size_t AnchorScanner::runEnd(std::size_t from) noexcept {
  if (!run_.holdsFor(from)) run_ = {from, findRunStop(page_, from)};
  return run_.found;
}

std::size_t AnchorScanner::lastQuote(char quote, std::size_t from, std::size_t runEnd) noexcept {
  const std::size_t k = quote == '"' ? 1 : 0;
  if (quoteRun_[k] != runEnd || quoteFrom_[k] == kNone || from < quoteFrom_[k]) {
    const void* found = ::memrchr(page_.data() + from, quote, runEnd - from);
    quoteRun_[k] = runEnd;
    quoteFrom_[k] = from;
    quoteFound_[k] = found == nullptr ? kNone : static_cast<const char*>(found) - page_.data();
  }
  // The last quote of the run, if it stands at or after from.
  return quoteFound_[k] != kNone && quoteFound_[k] >= from ? quoteFound_[k] : kNone;
}

std::size_t AnchorScanner::nextTagEnd(std::size_t from) noexcept {
  if (!tagEnd_.holdsFor(from)) tagEnd_ = {from, find(page_, '>', from)};
  return tagEnd_.found;
}

std::size_t AnchorScanner::nextClosingTag(std::size_t from) noexcept {
  if (!closingTag_.holdsFor(from)) {
    std::size_t at = find(page_, '<', from);
    while (at != kNone && !holdsFolded(page_, at + 1, "/a>")) at = find(page_, '<', at + 1);
    closingTag_ = {from, at};
  }
  return closingTag_.found;
}

}  // namespace tevrak::links
