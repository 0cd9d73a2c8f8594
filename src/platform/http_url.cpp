#include "platform/http_url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "url_host.h"

namespace tevrak::platform {

namespace {

using automation::AutomationError;
namespace code = automation::code;

AutomationError invalidUrl(std::string_view url, std::string_view reason) {
  return AutomationError::withCode(code::kHttpInvalidUrl,
                                   "The URL is invalid: \"" + std::string(url) + "\" " + std::string(reason));
}

bool isSchemeCharacter(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (!isSchemeCharacter(scheme[i], i == 0)) return false;
  }
  return true;
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool isControlOrSpace(char c) { return c == ' ' || isControl(c); }

// Everything after the host, with spaces and non-ASCII bytes percent-encoded.
std::string encodeAfterHost(std::string_view tail) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(tail.size());
  for (char c : tail) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || byte >= 0x80) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

bool hasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Where the host of an authority ends: at the first ":" outside an IPv6
// address's brackets.
std::size_t hostEndIn(std::string_view authority, std::size_t hostStart) {
  const std::size_t bracket = authority[hostStart] == '[' ? authority.find(']', hostStart) : hostStart;
  if (bracket == std::string_view::npos) return authority.size();
  return std::min(authority.find(':', bracket), authority.size());
}

// The authority with its host as the URL standard writes it; user
// information and port as given.
std::string standardAuthority(std::string_view url, std::string_view authority) {
  const auto at = authority.rfind('@');
  const std::size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
  if (hasNonAscii(authority.substr(0, hostStart))) throw invalidUrl(url, "has non-ASCII bytes in its user information");
  if (hostStart == authority.size()) throw invalidUrl(url, "has no host");
  const std::size_t end = hostEndIn(authority, hostStart);
  std::string problem;
  const auto host = internal::standardHost(authority.substr(hostStart, end - hostStart), problem);
  if (!host) throw invalidUrl(url, "has a host that is not valid (" + problem + ")");
  return std::string(authority.substr(0, hostStart)) + *host + std::string(authority.substr(end));
}

// libcurl's own parser has the last word, so that nothing reaches a transfer
// that libcurl would refuse there with a less precise error. The address
// this thread checked last is remembered: the request object checks it when
// it is opened and again when it is sent.
void checkWithCurl(std::string_view original, const std::string& url) {
  thread_local std::string lastAccepted;
  if (url == lastAccepted) return;
  struct Cleanup {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
  };
  std::unique_ptr<CURLU, Cleanup> handle(curl_url());
  if (!handle) throw AutomationError::outOfMemory();
  const CURLUcode result = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
  if (result != CURLUE_OK) throw invalidUrl(original, std::string("(curl_url_set: ") + curl_url_strerror(result) + ")");
  lastAccepted = url;
}

std::string prepareUrlAfresh(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !isValidScheme(url.substr(0, colon))) {
    throw invalidUrl(url, "has no scheme");
  }
  const std::string_view scheme = url.substr(0, colon);
  if (!automation::equalsIgnoringAsciiCase(scheme, "http") && !automation::equalsIgnoringAsciiCase(scheme, "https")) {
    throw AutomationError::withCode(code::kHttpUnrecognizedScheme,
                                    "The URL does not use a recognized protocol: \"" + std::string(url) + "\"");
  }
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) throw invalidUrl(url, "has no \"//\" before the host");
  const auto hostEnd = rest.find_first_of("/?#", 2);
  const std::string_view authority = rest.substr(2, hostEnd == std::string_view::npos ? rest.npos : hostEnd - 2);
  if (authority.empty()) throw invalidUrl(url, "has no host");
  for (char c : authority) {
    if (isControlOrSpace(c)) throw invalidUrl(url, "has a space or control character in its host");
  }
  // libcurl reads the address up to its first NUL: "/kept\0dropped" would
  // request "/kept".
  if (std::any_of(url.begin(), url.end(), isControl)) throw invalidUrl(url, "has a control character");
  const std::size_t prefixLength = colon + 3 + authority.size();
  std::string prepared(url.substr(0, colon + 3));
  prepared += standardAuthority(url, authority);
  prepared += encodeAfterHost(url.substr(prefixLength));
  checkWithCurl(url, prepared);
  return prepared;
}

}  // namespace

std::string prepareUrl(std::string_view url) {
  // A request's address is prepared when it is opened and again when it is
  // sent, on the same thread: the last one is kept (only a success, by the
  // exact text it came from).
  struct LastPrepared {
    std::string url;
    std::string prepared;
  };
  thread_local LastPrepared last;
  if (!last.prepared.empty() && url == last.url) return last.prepared;
  std::string prepared = prepareUrlAfresh(url);
  last.url.assign(url);
  last.prepared = prepared;
  return prepared;
}

}  // namespace tevrak::platform
