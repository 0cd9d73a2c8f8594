// postToWebhook: one JSON document POSTed to a web hook, for an audit run
// from cron that must tell someone what changed. A hook that is down must
// not stop the audit, so failures come back as a value, not an error.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::notify {

struct WebhookLimits {
  std::chrono::milliseconds connect{5000};  // to set up the connection
  std::chrono::milliseconds total{15000};   // for the whole exchange
  int attempts = 2;                         // the first and one retry
};

// POSTs body as application/json to url (http or https). A 2xx answer is
// success (nullopt). No answer, a time-out or a 5xx answer is tried again
// up to limits.attempts in all; a 4xx answer is not. Otherwise returns why
// the last attempt failed: "HTTP 404", or libcurl's words.
// The hook's address for messages, with any user information masked as
// Redis passwords are: "https://user:secret@hooks.example/x" is
// "https://***@hooks.example/x". Anything that is no "scheme://" address is
// given back as it is.
std::string redactedWebhookUrl(std::string_view url);

std::optional<std::string> postToWebhook(const std::string& url, const std::string& body,
                                         const WebhookLimits& limits = {});

}  // namespace tevrak::notify
