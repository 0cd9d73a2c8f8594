// One request and its response on a thread's session: no redirect is
// followed here, so that each request of an exchange gets its own phases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http_deadlines.h"
#include "http_session.h"
#include "platform/http_message.h"

namespace tevrak::platform::internal {

struct TransferResult {
  HttpResponse response;
  // Where a redirect points, made absolute by libcurl; nothing without one.
  std::optional<std::string> redirectUrl;
};

// `headerLines` are in libcurl's form (see CurlEasy::setHeaders). Throws
// AutomationError as performGet documents.
TransferResult transferOnce(HttpSession& session, const std::string& url, const std::vector<std::string>& headerLines,
                            HttpDeadlines& deadlines, std::uint64_t bodyLimit);

}  // namespace tevrak::platform::internal
