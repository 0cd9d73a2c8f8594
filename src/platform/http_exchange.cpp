/*
 * Performs a GET as a series of single transfers and follows the redirects itself, one transfer
 * for each hop. performGet validates the request, then loops: it builds the header lines the hop
 * may carry, hands them to transferOnce, and either returns the response or turns the redirect's
 * address into the next hop. The deadlines, the body limit and the session are set up once before
 * the loop and shared by the hops, so a long chain gets no extra time in total.
 */
#include "platform/http_exchange.h"

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "http_address_check.h"
#include "http_body_limit.h"
#include "http_content_decoding.h"
#include "http_deadlines.h"
#include "http_redirect.h"
#include "http_session.h"
#include "http_transfer.h"
#include "platform/http_header.h"
#include "platform/http_url.h"

namespace tevrak::platform {

namespace {

using automation::AutomationError;
namespace code = automation::code;

// Whether a hop goes to the origin of the address first asked for; headerLines holds back
// origin-bound headers when it does not.
enum class Hop { Original, ElsewhereThanOriginal };

// Ignores case because header names have none: a caller's "accept" counts as Accept.
bool callerSet(const HttpHeaders& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (automation::equalsIgnoringAsciiCase(header.first, name)) return true;
  }
  return false;
}

// The caller's headers in libcurl's form, then the suppression of each header
// libcurl would otherwise add on its own. (It adds User-Agent only when asked
// to, which we never do; Accept-Encoding comes with the decoding of bodies.)
std::vector<std::string> headerLines(const HttpHeaders& headers, Hop hop) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : headers) {
    if (hop == Hop::ElsewhereThanOriginal && internal::isOriginBoundHeader(name)) continue;
    // "Name:" alone would suppress the header; "Name;" sends it empty.
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  // A line "Accept:" tells libcurl to leave that header out. It is added only when the caller has
  // not set the header, as it would otherwise contradict the caller's own line.
  for (std::string_view added : {std::string_view("Accept"), std::string_view("Expect"),
                                 std::string_view("Proxy-Connection"), internal::kAcceptEncodingHeader}) {
    if (!callerSet(headers, added)) lines.push_back(std::string(added) + ":");
  }
  return lines;
}

// Expects an absolute address. The scheme is checked before prepareUrl runs, so that a redirect to
// ftp is reported as a failed redirection and not as an unrecognized scheme.
std::string redirectTarget(const std::string& location, const std::string& from) {
  const auto colon = location.find(':');
  const std::string_view scheme = std::string_view(location).substr(0, colon);
  if (colon == std::string::npos ||
      (!automation::equalsIgnoringAsciiCase(scheme, "http") && !automation::equalsIgnoringAsciiCase(scheme, "https"))) {
    throw AutomationError::withCode(
        code::kHttpRedirectFailed,
        "The redirection failed: " + from + " redirects to " + location + ", which is not an http or https address");
  }
  return prepareUrl(location);
}

}  // namespace

HttpResponse performGet(const HttpRequest& request) {
  // Header and address checks throw before a session is fetched, so a bad request sends nothing.
  for (const auto& [name, value] : request.headers) checkRequestHeader(name, value);
  const std::string original = prepareUrl(request.url);
  // A limit in the request takes precedence, and maxBodySize is then not called.
  const std::uint64_t bodyLimit = request.maxBody ? *request.maxBody : internal::maxBodySize();
  internal::HttpDeadlines deadlines(request.timeouts, internal::HttpDeadlines::Clock::now());
  if (request.cancelled) {
    deadlines.watchCancellation(request.cancelled);
    // A flag raised before the call ends it here, ahead of any transfer.
    if (auto cancelled = deadlines.expired(internal::HttpDeadlines::Clock::now())) throw std::move(*cancelled);
  }
  internal::HttpSession& session = internal::threadSession(
      request.publicAddressesOnly ? internal::SessionKind::PublicOnly : internal::SessionKind::Any);

  std::string url = original;
  std::vector<HttpRedirectHop> hops;
  for (int redirects = 0;; ++redirects) {
    // Compared with the first address, not the previous hop, so a chain that comes back to the
    // original origin carries the origin-bound headers again.
    const Hop hop = internal::sameOrigin(url, original) ? Hop::Original : Hop::ElsewhereThanOriginal;
    std::optional<internal::PublicRoute> route;
    // Worked out anew for each hop, since a redirect can lead to another host.
    if (request.publicAddressesOnly) route = internal::publicRouteFor(url);
    internal::TransferResult result =
        internal::transferOnce(session, url, headerLines(request.headers, hop), deadlines, bodyLimit, route);
    // A redirect status that names no target is returned as an ordinary final response.
    if (!internal::isRedirectStatus(result.response.status) || !result.redirectUrl) {
      result.response.redirects = std::move(hops);
      return std::move(result.response);
    }
    // Tested only after a transfer has turned out to be a redirect: with a limit of 10, the
    // eleventh transfer may still deliver the page.
    if (redirects == internal::kMaxRedirects) {
      throw AutomationError::withCode(code::kHttpRedirectFailed, "The redirection failed: more than " +
                                                                     std::to_string(internal::kMaxRedirects) +
                                                                     " redirects, starting at " + original);
    }
    // Must come before url is overwritten: the hop records the address that redirected, not the
    // one it leads to.
    hops.push_back({url, result.response.status});
    url = redirectTarget(*result.redirectUrl, url);
  }
}

}  // namespace tevrak::platform
