/*
 * Turns the host text of a URL into address numbers and back, working on plain values with no
 * shared state. For IPv4, endsInANumber decides from the last label whether a host has to be an
 * address, and parseIpv4 reads the parts and packs them into 32 bits; both rest on splitOnDots and
 * parseIpv4Number. For IPv6, parseIpv6 fills eight 16-bit pieces from left to right and hands a
 * dotted tail to parseEmbeddedIpv4, whose number rules are stricter than those of parseIpv4.
 */
#include "url_ip_address.h"

#include <algorithm>
#include <vector>

namespace tevrak::platform::internal {

namespace {

// Empty parts are kept: "1..2" gives three parts and an empty text gives one. The result thus has
// at least one element, so callers may use back() unchecked. The views point into `text` and must
// not outlive it.
std::vector<std::string_view> splitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

int digitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every radix used here, so one comparison refuses both a non-digit and a digit too
  // large for the radix, such as 9 in an octal part.
  return 99;
}

bool isDecimalDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// One part: decimal, octal after a leading 0, hexadecimal after 0x; an empty
// number after its prefix is 0. Values past 2^32 are held at 2^32, which is
// too large for any part.
std::optional<std::uint64_t> parseIpv4Number(std::string_view part) noexcept {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = digitValue(c);
    if (digit >= radix) return std::nullopt;
    // Clamping after each digit keeps the next product near 2^36 at most, so a part of any length
    // cannot wrap round to a small, acceptable value.
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit), kTooLarge);
  }
  return value;
}

// The parts of a host with its one trailing dot, if any, dropped.
std::vector<std::string_view> ipv4Parts(std::string_view host) {
  std::vector<std::string_view> parts = splitOnDots(host);
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// Reads the dotted IPv4 address that ends an IPv6 address into two pieces.
bool parseEmbeddedIpv4(std::string_view text, std::size_t& position, Ipv6Address& address,
                       std::size_t& pieceIndex) noexcept {
  // Four bytes fill two pieces, so the address can start at piece 6 at the latest.
  if (pieceIndex > 6) return false;
  int numbersSeen = 0;
  while (position < text.size()) {
    if (numbersSeen > 0) {
      if (text[position] != '.' || numbersSeen >= 4) return false;
      ++position;
    }
    if (position >= text.size() || !isDecimalDigit(text[position])) return false;
    // -1 means no digit yet, which tells a lone "0" (accepted) from a 0 with more digits after it,
    // as in "01" (refused).
    int piece = -1;
    while (position < text.size() && isDecimalDigit(text[position])) {
      const int number = text[position] - '0';
      if (piece == 0) return false;  // a leading zero
      piece = piece < 0 ? number : piece * 10 + number;
      if (piece > 255) return false;
      ++position;
    }
    // Two numbers share a piece: 192 and then 168 give 0xC0 * 0x100 + 0xA8 = 0xC0A8. This needs
    // the piece to be zero beforehand, so parseIpv6 stores nothing in it.
    address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + piece);
    ++numbersSeen;
    if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
  }
  return numbersSeen == 4;
}

}  // namespace

bool endsInANumber(std::string_view host) noexcept {
  std::vector<std::string_view> parts = splitOnDots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Digits alone are enough, even when they are no valid number: "09" counts here, and parseIpv4
  // then refuses the host.
  if (!last.empty() && std::all_of(last.begin(), last.end(), isDecimalDigit)) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && parseIpv4Number(last);
}

std::optional<std::uint32_t> parseIpv4(std::string_view host) noexcept {
  const std::vector<std::string_view> parts = ipv4Parts(host);
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parseIpv4Number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave. In "192.168.257" it may take 16
  // bits, so 257 (0x0101) is below 2^16 and the address is 192.168.1.1.
  const std::uint64_t lastLimit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= lastLimit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<Ipv6Address> parseIpv6(std::string_view text) noexcept {
  Ipv6Address address{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t position = 0;
  const auto at = [&](std::size_t index) { return index < text.size() ? text[index] : '\0'; };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    position = 2;
    // The "::" takes up one piece itself, so it stands for at least one zero. `compress` marks
    // where the pieces after it begin.
    compress = ++pieceIndex;
  }
  while (position < text.size()) {
    if (pieceIndex == 8) return std::nullopt;
    if (text[position] == ':') {
      if (compress) return std::nullopt;
      ++position;
      compress = ++pieceIndex;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && position < text.size() && digitValue(text[position]) < 16) {
      value = value * 16 + static_cast<std::uint32_t>(digitValue(text[position]));
      ++position;
      ++length;
    }
    if (at(position) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal were the first decimal number of an IPv4 tail, so they
      // are given back and read again.
      position -= length;
      if (!parseEmbeddedIpv4(text, position, address, pieceIndex)) return std::nullopt;
      break;
    }
    if (at(position) == ':') {
      ++position;
      // A single colon cannot end the address. In "1::" the second colon is still unread here, and
      // the next turn takes it as the compression.
      if (position == text.size()) return std::nullopt;
    } else if (position < text.size()) {
      return std::nullopt;
    }
    address[pieceIndex++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // The pieces read after "::" move to the end, last one first, and the zeros they trade places
    // with fill the gap. For "1::2:3", `compress` is 2 and `pieceIndex` 4, so 3 goes from index 3
    // to 7 and 2 from index 2 to 6.
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return address;
}

std::string ipv4Text(std::uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) text += '.';
  }
  return text;
}

std::string ipv6Text(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written "::".
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t start = 0; start < 8;) {
    std::size_t end = start;
    while (end < 8 && address[end] == 0) ++end;
    if (end - start > longest) {
      longest = end - start;
      compress = start;
    }
    start = end == start ? start + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t index = 0; index < 8; ++index) {
    if (compress && index >= *compress && index < *compress + longest) {
      // The piece before the run has already written one colon, so a second completes "::". A run
      // at the front has no such piece and writes both.
      if (index == *compress) text += index == 0 ? "::" : ":";
      continue;
    }
    std::string piece;
    std::uint16_t value = address[index];
    do {
      piece.insert(piece.begin(), kHex[value & 0xF]);
      value = static_cast<std::uint16_t>(value >> 4);
    } while (value != 0);
    text += piece;
    if (index != 7) text += ':';
  }
  return text;
}

}  // namespace tevrak::platform::internal
