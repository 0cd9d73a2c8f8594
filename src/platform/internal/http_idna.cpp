#include "http_idna.h"

#include <idn2.h>

#include <memory>

namespace tevrak::platform::internal {

std::optional<std::string> asciiHostName(std::string_view host, std::string& problem) {
  struct Free {
    void operator()(char* text) const noexcept { idn2_free(text); }
  };
  const std::string input(host);
  // Non-transitional processing, as browsers do. The STD3 rules are applied
  // by the caller on the result: libidn2's IDN2_USE_STD3_ASCII_RULES drops
  // the characters it disallows ("a\uFF20b" becomes "ab"), which changes the
  // host as surely as mapping them does.
  char* converted = nullptr;
  const int result =
      idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(input.c_str()), reinterpret_cast<std::uint8_t**>(&converted),
                     IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  std::unique_ptr<char, Free> owner(converted);
  if (result == IDN2_OK) return std::string(owner.get());
  problem = std::string("idn2_lookup_u8: ") + idn2_strerror(result);
  return std::nullopt;
}

}  // namespace tevrak::platform::internal
