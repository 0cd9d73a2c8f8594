// The route of one request of an exchange that keeps to public addresses
// (HttpRequest::publicAddressesOnly): straight to the server, with every
// address that libcurl connects to checked, or through the proxy that the
// operator configured, which is trusted, with the target's own addresses
// checked where its name resolves here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::platform::internal {

struct PublicRoute {
  std::optional<std::string> proxy;  // none: a direct connection
};

// The proxy that the environment gives url as libcurl reads it
// (http_proxy; https_proxy or HTTPS_PROXY; all_proxy or ALL_PROXY; then
// no_proxy or NO_PROXY, by host name suffix or equal IP literal), and when
// it goes through one, refuses a target whose literal or resolved address
// is not public. Throws AutomationError (url invalid, or the refusal).
PublicRoute publicRouteFor(const std::string& url);

// The refusal, as a connection that could not be made.
automation::AutomationError refusedAddress(std::string_view host, std::string_view address);

}  // namespace tevrak::platform::internal
