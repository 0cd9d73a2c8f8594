// One request and its response on a thread's session: no redirect is
// followed here, so that each request of an exchange gets its own phases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http_address_check.h"
#include "http_deadlines.h"
#include "http_session.h"
#include "platform/http_message.h"

namespace tevrak::platform::internal {

struct TransferResult {
  HttpResponse response;
  // Where a redirect points, made absolute by libcurl; nothing without one.
  std::optional<std::string> redirectUrl;
};

// `headerLines` are in libcurl's form (see CurlEasy::setHeaders). With a
// route, the request keeps to public addresses along it: the proxy is set
// as given (or none), and a direct connection to any other address is
// refused. Throws AutomationError as performGet documents.
TransferResult transferOnce(HttpSession& session, const std::string& url, const std::vector<std::string>& headerLines,
                            HttpDeadlines& deadlines, std::uint64_t bodyLimit,
                            const std::optional<PublicRoute>& route = std::nullopt);

}  // namespace tevrak::platform::internal
