/*
 * Decides whether a request may go on. admit tries the Authorization header, then the cookie, then
 * the token parameter, and the first match wins; refuse answers when none does. The parameter is
 * the way in for a browser: it sets the cookie, and a GET or HEAD is then redirected to an address
 * without the token, where the cookie admits it. The comparisons with the token all run through
 * equalInConstantTime.
 */
#include "web/access_token.h"

#include <algorithm>

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "web/api_error.h"
#include "web/api_routes.h"
#include "web/cookie_header.h"

namespace tevrak::web {

namespace {

constexpr std::string_view kCookieName = "tevrak_token";
constexpr std::string_view kBearer = "Bearer ";

// The unsigned char keeps bytes above 127 from becoming negative indexes: 0xE9 gives 14 and 9, so
// "e9".
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The request's address without its token parameter, the rest as it came.
std::string addressWithoutToken(const httplib::Request& request) {
  const std::string& target = request.target;
  if (!target.starts_with('/')) return "/";
  const std::size_t question = target.find('?');
  // Only a path of this server: browsers read a backslash as a slash, so
  // "//host" and "/\host" alike would name another server. One slash
  // leads, whatever run of the two came.
  std::string address = target.substr(0, question);
  const std::size_t start = address.find_first_not_of("/\\");
  // "//host/a" has its first other character at 2 and becomes "/host/a"; a path of slashes alone
  // becomes "/".
  address = "/" + (start == std::string::npos ? std::string() : address.substr(start));
  if (question == std::string::npos) return address;
  std::string_view query = std::string_view(target).substr(question + 1);
  std::string kept;
  // Takes one pair at a time: "a=1&token=k&b=2" keeps "a=1&b=2", and if nothing is kept the
  // question mark goes too.
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (pair.empty() || pair == "token" || pair.starts_with("token=")) continue;
    kept += kept.empty() ? "" : "&";
    kept += pair;
  }
  return kept.empty() ? address : address + "?" + kept;
}

void refuse(const httplib::Request& request, httplib::Response& response) {
  response.set_header("WWW-Authenticate", "Bearer");
  if (isApiPath(request.path)) {
    answerApiError(response, 401, automation::code::kAccessDenied,
                   "this server needs its token: Authorization: Bearer TOKEN");
    return;
  }
  response.status = 401;
  response.set_content("This server needs its token: open it once with ?token=TOKEN in the address.\n",
                       "text/plain; charset=utf-8");
}

}  // namespace

bool equalInConstantTime(std::string_view a, std::string_view b) noexcept {
  // Different lengths start the result at 1, because the zero padding below would otherwise make
  // "a" equal to "a" plus a zero byte. The loop has no early exit: differences are gathered with
  // OR, so the place of the first one does not show in the time.
  unsigned difference = a.size() == b.size() ? 0 : 1;
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= x ^ y;
  }
  return difference == 0;
}

AccessToken::AccessToken(std::string token) : token_(std::move(token)) {}

bool AccessToken::matches(std::string_view candidate) const noexcept { return equalInConstantTime(candidate, token_); }

bool AccessToken::admit(const httplib::Request& request, httplib::Response& response) const {
  if (token_.empty()) return true;
  const std::string authorization = request.get_header_value("Authorization");
  // The scheme is matched in any case, the token exactly; a header with nothing after "Bearer " is
  // passed over.
  if (authorization.size() > kBearer.size() &&
      automation::equalsIgnoringAsciiCase(std::string_view(authorization).substr(0, kBearer.size()), kBearer) &&
      matches(std::string_view(authorization).substr(kBearer.size())))
    return true;
  // The cookie holds the token in hex, which needs no quoting.
  const std::string cookies = request.get_header_value("Cookie");
  const std::string_view fromCookie = cookieValue(cookies, kCookieName).value_or(std::string_view());
  if (!fromCookie.empty() && equalInConstantTime(fromCookie, hex(token_))) return true;
  if (request.has_param("token") && matches(request.get_param_value("token"))) {
    response.set_header("Set-Cookie",
                        std::string(kCookieName) + "=" + hex(token_) + "; Path=/; HttpOnly; SameSite=Strict");
    // A 303 makes the browser go on with a GET, which would lose a POST and its body, so other
    // methods are let through at once with the cookie set.
    if (request.method != "GET" && request.method != "HEAD") return true;
    response.set_redirect(addressWithoutToken(request), 303);
    return false;
  }
  refuse(request, response);
  return false;
}

}  // namespace tevrak::web
