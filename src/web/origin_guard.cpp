/*
 * Judges from a request's path and headers whether another site's page is trying to start work
 * here. Sec-Fetch-Site settles the source when present; otherwise Origin is compared with Host
 * under both http and https, and a request with neither header passes. Refusal needs both a route
 * that starts work and a foreign source, with navigation to a script page excepted.
 */
#include "web/origin_guard.h"

#include "automation/text_compare.h"

namespace tevrak::web {

namespace {

bool isScriptPage(const httplib::Request& request) { return request.path.ends_with(".page"); }

}  // namespace

bool startsWork(const httplib::Request& request) {
  const std::string& path = request.path;
  return path == "/api/audit" || path == "/api/call" || path == "/api/page" || isScriptPage(request);
}

bool comesFromAnotherSite(const httplib::Request& request) {
  if (request.has_header("Sec-Fetch-Site")) {
    const std::string site = request.get_header_value("Sec-Fetch-Site");
    return site != "same-origin" && site != "none";
  }
  if (!request.has_header("Origin")) return false;
  const std::string origin = request.get_header_value("Origin");
  const std::string host = request.get_header_value("Host");
  // With no Host there is nothing for Origin to match, so the request counts as foreign.
  if (host.empty()) return true;
  return !automation::equalsIgnoringAsciiCase(origin, "http://" + host) &&
         !automation::equalsIgnoringAsciiCase(origin, "https://" + host);
}

bool refusedAcrossSites(const httplib::Request& request) {
  if (!startsWork(request) || !comesFromAnotherSite(request)) return false;
  const bool navigates = request.get_header_value("Sec-Fetch-Mode") == "navigate" ||
                         (!request.has_header("Sec-Fetch-Mode") && !request.has_header("Origin"));
  return !(isScriptPage(request) && (request.method == "GET" || request.method == "HEAD") && navigates);
}

}  // namespace tevrak::web
