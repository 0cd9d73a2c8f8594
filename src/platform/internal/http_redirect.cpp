/*
 * Answers the questions a redirect raises: whether to follow it, and which caller-set headers may
 * go along.
 */
#include "http_redirect.h"

#include "automation/text_compare.h"

namespace tevrak::platform::internal {

namespace {
// "scheme://host:port" of a prepared address.
std::string_view originOf(std::string_view url) {
  const auto hostStart = url.find("://");
  if (hostStart == std::string_view::npos) return url;
  return url.substr(0, url.find_first_of("/?#", hostStart + 3));
}
}  // namespace

bool isRedirectStatus(int status) noexcept {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(std::string_view first, std::string_view second) noexcept {
  // Compared as text, so both addresses must spell the port alike.
  return automation::equalsIgnoringAsciiCase(originOf(first), originOf(second));
}

bool isOriginBoundHeader(std::string_view name) noexcept {
  for (std::string_view bound : {"Host", "Authorization", "Cookie"}) {
    if (automation::equalsIgnoringAsciiCase(name, bound)) return true;
  }
  return false;
}

}  // namespace tevrak::platform::internal
