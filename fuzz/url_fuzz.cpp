// Preparing an address for a request: an address is either refused with the
// invalid-address or unknown-scheme error, or prepared into one that holds
// no control character, no space and no non-ASCII byte, that prepares to
// itself again, and whose host is the host given as the URL standard writes
// it: in lower case and without a character no host may hold; an ASCII name
// without escapes only lowered, unless it is an IP address, which takes its
// one form; an international one in letters, digits, hyphens and dots only.
#include <string>

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "fuzz_check.h"
#include "platform/http_url.h"

namespace {

using tevrak::automation::AutomationError;
namespace code = tevrak::automation::code;
using tevrak::fuzz::check;

// The host of an address of the form "scheme://[userinfo@]host[:port]...".
std::string_view hostOf(std::string_view url) {
  const auto start = url.find("://") + 3;
  std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// "192.168.0.1" or "[...]": the hosts the standard writes as addresses.
bool isAddress(std::string_view host) {
  if (host.starts_with('[')) return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool isAsciiOnly(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tevrak::fuzz::asText(data, size);
  std::string prepared;
  try {
    prepared = tevrak::platform::prepareUrl(input);
  } catch (const AutomationError& error) {
    check(error.code() == code::kHttpInvalidUrl || error.code() == code::kHttpUnrecognizedScheme,
          "refused with another error", error.description());
    return 0;
  }
  for (char c : prepared) {
    const auto byte = static_cast<unsigned char>(c);
    check(byte > 0x20 && byte < 0x7F, "a control character, space or raw byte went out", prepared);
  }
  const std::string_view inputHost = hostOf(input);
  const std::string_view preparedHost = hostOf(prepared);
  for (char c : isAddress(preparedHost) ? std::string_view() : preparedHost) {
    check(std::string_view("#%/:<>?@[\\]^|").find(c) == std::string_view::npos && !(c >= 'A' && c <= 'Z'),
          "a host went out with a character no host holds, or in upper case", prepared);
  }
  if (isAsciiOnly(inputHost)) {
    if (inputHost.find('%') == std::string_view::npos && !isAddress(preparedHost)) {
      check(preparedHost == lowered(inputHost), "an ASCII host name changed beyond its case", prepared);
    }
  } else {
    for (char c : preparedHost) {
      const bool hostCharacter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
      check(hostCharacter, "an international host became more than a host name", prepared);
    }
  }
  check(tevrak::platform::prepareUrl(prepared) == prepared, "a prepared address changed when prepared again", prepared);
  return 0;
}
