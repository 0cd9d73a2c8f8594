/*
 * Decides whether a request goes out directly or through a proxy named by the environment, and in
 * the proxy case refuses a target at a non-public address. publicRouteFor splits the URL, picks
 * the proxy by scheme and exemption list, and then looks up the target's addresses. A direct route
 * skips that lookup, because the transfer checks each address as its socket is opened.
 * refusedAddress words the refusal for both paths.
 */
#include "http_address_check.h"

#include <curl/curl.h>
#include <netdb.h>

#include <cstdlib>
#include <memory>

#include "automation/text_compare.h"
#include "platform/public_address.h"

namespace tevrak::platform::internal {

namespace {

using automation::AutomationError;
namespace code = automation::code;

// An empty variable counts as unset, so an empty https_proxy lets HTTPS_PROXY be tried next.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Parsing with libcurl's own parser keeps the host examined here the same as the one the transfer
// uses. Flags of 0 ask for no default scheme, so a URL without one is refused.
UrlParts partsOf(const std::string& url) {
  struct FreeUrl {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
  };
  struct FreeText {
    void operator()(char* text) const noexcept { curl_free(text); }
  };
  std::unique_ptr<CURLU, FreeUrl> handle(curl_url());
  if (!handle) throw AutomationError::outOfMemory();
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    throw AutomationError::withCode(code::kHttpInvalidUrl, "The URL is invalid: " + url);
  UrlParts parts;
  for (auto [part, into] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK)
      throw AutomationError::withCode(code::kHttpInvalidUrl, "The URL is invalid: " + url);
    // Owned before the copy below, which may throw.
    const std::unique_ptr<char, FreeText> owned(text);
    *into = text;
  }
  for (char& c : parts.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return parts;
}

std::string withoutBrackets(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

bool exemptFromProxy(const std::string& host) {
  const std::optional<std::string> list = environment("no_proxy") ? environment("no_proxy") : environment("NO_PROXY");
  if (!list) return false;
  const std::string bare = withoutBrackets(host);
  std::string_view rest = *list;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(", ");
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Separators in a row, as in "a.test, b.test", leave an empty entry between them.
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.remove_prefix(1);
    if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    if (automation::equalsIgnoringAsciiCase(bare, entry)) return true;
    // An IP literal has to match whole; by suffix, the entry "0.0.1" would exempt 10.0.0.1.
    if (!isIpLiteral(bare) && bare.size() > entry.size() && bare[bare.size() - entry.size() - 1] == '.' &&
        automation::equalsIgnoringAsciiCase(std::string_view(bare).substr(bare.size() - entry.size()), entry))
      return true;
  }
  return false;
}

std::optional<std::string> proxyFor(const UrlParts& parts) {
  std::optional<std::string> proxy = environment((parts.scheme + "_proxy").c_str());
  // libcurl never reads HTTP_PROXY in capitals: a CGI program gets it from
  // the client's Proxy header.
  if (!proxy && parts.scheme == "https") proxy = environment("HTTPS_PROXY");
  if (!proxy) proxy = environment("all_proxy");
  if (!proxy) proxy = environment("ALL_PROXY");
  if (!proxy || exemptFromProxy(parts.host)) return std::nullopt;
  return proxy;
}

// A name that does not resolve here is left to the proxy, which is trusted
// to know it (the sample web's hosts, an intranet the operator chose).
void checkTargetAddresses(const std::string& host) {
  const std::string bare = withoutBrackets(host);
  if (isIpLiteral(bare)) {
    if (!isPublicAddressText(bare)) throw refusedAddress(host, bare);
    return;
  }
  struct FreeInfo {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
  };
  addrinfo hints{};
  // Naming one socket type keeps getaddrinfo from listing an address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(bare.c_str(), nullptr, &hints, &found) != 0) return;
  const std::unique_ptr<addrinfo, FreeInfo> list(found);
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    // One non-public address among several is enough to refuse, since the choice between them is
    // not made here.
    if (entry->ai_addr && !isPublicAddress(*entry->ai_addr)) throw refusedAddress(host, addressText(*entry->ai_addr));
  }
}

}  // namespace

PublicRoute publicRouteFor(const std::string& url) {
  const UrlParts parts = partsOf(url);
  PublicRoute route{proxyFor(parts)};
  if (route.proxy) checkTargetAddresses(parts.host);
  return route;
}

AutomationError refusedAddress(std::string_view host, std::string_view address) {
  std::string text = "A connection with the server could not be established: " + std::string(host);
  if (address != host) text += " is at " + std::string(address) + ", which";
  text += " is not a public address, and this server connects to public addresses only";
  return AutomationError::withCode(code::kHttpCannotConnect, std::move(text));
}

}  // namespace tevrak::platform::internal
