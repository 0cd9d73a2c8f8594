// Guid: a 128-bit identifier of a class, an interface or a type library, in
// the registry's textual form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/export.h"

namespace tevrak::automation {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};

  friend bool operator==(const Guid&, const Guid&) = default;
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

// Parses "{8-4-4-4-12}" (braces optional, hex digits in either case).
TEVRAK_EXPORT std::optional<Guid> parseGuid(std::string_view text);
// Upper-case hex with braces, as the registry stores it.
TEVRAK_EXPORT std::string formatGuid(const Guid& guid);

// A compile-time Guid from its textual form; invalid text does not compile.
consteval Guid makeGuid(const char (&text)[39]) {
  auto hex = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw "invalid hex digit in Guid";
  };
  Guid guid{};
  std::size_t out = 0;
  for (std::size_t i = 1; i < 37;) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    guid.bytes[out++] = static_cast<std::uint8_t>(hex(text[i]) << 4 | hex(text[i + 1]));
    i += 2;
  }
  if (out != 16 || text[0] != '{' || text[37] != '}') throw "malformed Guid";
  return guid;
}

}  // namespace tevrak::automation
