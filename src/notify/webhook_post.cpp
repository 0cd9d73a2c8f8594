#include "notify/webhook_post.h"

#include <algorithm>

#include "automation/automation_error.h"
#include "platform/curl_easy.h"

namespace tevrak::notify {

namespace {

// No failure text means success; worthRetrying matters only when there is one.
struct Attempt {
  std::optional<std::string> failure;
  bool worthRetrying = false;
};

// The answer's body is not wanted; reading it lets the connection close cleanly.
extern "C" std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) noexcept { return size * count; }

Attempt postOnce(const std::string& url, const std::string& body, const WebhookLimits& limits) {
  try {
    platform::CurlEasy curl;
    curl.setOption(CURLOPT_URL, url.c_str());
    curl.setOption(CURLOPT_PROTOCOLS_STR, "http,https");
    curl.setOption(CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so body must outlive the transfer. The explicit
    // size below lets the body contain zero bytes.
    curl.setOption(CURLOPT_POSTFIELDS, body.data());
    curl.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.setOption(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl.setOption(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl.setOption(CURLOPT_NOSIGNAL, 1L);
    curl.setOption(CURLOPT_WRITEFUNCTION, discardBody);
    // "Expect:" without a value removes the header with which libcurl may wait for a 100 Continue
    // before sending a larger body.
    curl.setHeaders({"Content-Type: application/json; charset=utf-8", "Expect:"});
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) return {curl.errorDetail(result), true};
    const long status = curl.info<long>(CURLINFO_RESPONSE_CODE);
    if (status >= 200 && status < 300) return {};
    // 503 gives "HTTP 503" and another attempt, 404 gives "HTTP 404" and none. Redirects are not
    // followed, so a 302 also ends here as a final failure.
    return {"HTTP " + std::to_string(status), status >= 500};
  } catch (const automation::AutomationError& error) {
    return {error.description(), false};
  }
}

}  // namespace

std::string redactedWebhookUrl(std::string_view url) {
  const auto separator = url.find("://");
  if (separator == std::string_view::npos) return std::string(url);
  const std::size_t authorityStart = separator + 3;
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
  const auto at = url.substr(authorityStart, authorityEnd - authorityStart).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, authorityStart)) + "***" + std::string(url.substr(authorityStart + at));
}

std::optional<std::string> postToWebhook(const std::string& url, const std::string& body, const WebhookLimits& limits) {
  Attempt attempt;
  for (int number = 1; number <= limits.attempts; ++number) {
    attempt = postOnce(url, body, limits);
    if (!attempt.failure || !attempt.worthRetrying) break;
  }
  return attempt.failure;
}

}  // namespace tevrak::notify
