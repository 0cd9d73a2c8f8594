/*
 * Reduces a typed site to a lower-case ASCII host with an optional port, peeling the text from the
 * outside in: blanks, scheme, path, user part, port, final dots. What remains is converted by
 * libidn2 if it is not ASCII, and then has to pass the length, dot and character checks. Steps
 * worth telling the user about are collected along the way and joined into the note.
 */
#include "session/site_input.h"

#include <idn2.h>

#include <charconv>
#include <memory>
#include <vector>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "report/report_language.h"

namespace tevrak::session {

namespace {

using automation::AutomationError;
using report::fill;
using report::tr;

constexpr std::size_t kLongestHostName = 253;

struct Idn2Free {
  void operator()(char* text) const noexcept { idn2_free(text); }
};

bool isAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Takes UTF-8 and throws, with libidn2's own reason, when the name cannot be converted.
std::string asciiName(const std::string& name) {
  char* output = nullptr;
  const int result = idn2_to_ascii_8z(name.c_str(), &output, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  // Owned before the result is tested, so the throw below cannot leak the buffer.
  const std::unique_ptr<char, Idn2Free> owned(output);
  if (result != IDN2_OK) {
    throw AutomationError::invalidArgument("not a host name: " + name + " (idn2_to_ascii_8z: " + idn2_strerror(result) +
                                           ")");
  }
  return owned.get();
}

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The whole text must be digits: for "8o" from_chars stops at the 'o', end falls short and the
// port is refused. An overflowing number comes back as an error.
bool isPort(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

}  // namespace

SiteInput readSiteInput(std::string_view text) {
  std::vector<std::string> changes;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  std::string_view rest = first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
  const std::string lowered = automation::toLowerAscii(rest.substr(0, 8));
  for (std::string_view scheme : {"http://", "https://"}) {
    if (lowered.starts_with(scheme)) {
      rest.remove_prefix(scheme.size());
      changes.push_back(tr("the scheme dropped"));
    }
  }
  const std::size_t end = rest.find_first_of("/?#");
  if (end != std::string_view::npos) {
    // A lone "/" is cut without being listed as a dropped path.
    if (rest.substr(end) != "/") changes.push_back(tr("the path dropped"));
    rest = rest.substr(0, end);
  }
  std::string host = automation::toLowerAscii(rest);
  // Goes before the search for a port, so that a colon in "user:word@host" is not taken for one.
  if (const std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // A port, when one is given, stays with the host: 1 to 65535.
  std::string port;
  // The last colon splits off the port; "a:1:2" leaves "a:1", which the character check then
  // refuses.
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
    if (!isPort(port)) throw AutomationError::invalidArgument("not a domain: " + std::string(text));
  }
  while (host.ends_with('.')) host.pop_back();
  // Converted before the checks below, so they measure and scan the ASCII form.
  if (!isAscii(host)) {
    host = asciiName(host);
    changes.push_back(tr("the international name written in ASCII"));
  }
  if (host.empty() || host.size() > kLongestHostName || host.starts_with('.') || host.starts_with('-') ||
      host.find("..") != std::string::npos) {
    throw AutomationError::invalidArgument("not a domain: " + std::string(text));
  }
  for (char c : host) {
    if (!isHostCharacter(c)) throw AutomationError::invalidArgument("not a domain: " + std::string(text));
  }
  if (!port.empty()) host += ":" + port;
  SiteInput input;
  input.domain = host;
  // Compared with the text as typed, so blanks, capitals or a final dot also give a note, though
  // without a list: "SITE.com." gives just "auditing site.com".
  if (host != text) {
    std::string what;
    for (const std::string& change : changes) what += (what.empty() ? "" : ", ") + change;
    input.note = what.empty() ? fill(tr("auditing %1"), {host}) : fill(tr("auditing %1: %2"), {host, what});
  }
  return input;
}

std::string siteDomainOf(std::string_view text) { return readSiteInput(text).domain; }

}  // namespace tevrak::session
