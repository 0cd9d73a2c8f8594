/*
 * Fetches one fixed address repeatedly through a single configured handle. libcurl hands body
 * pieces to a callback that appends them to a string, which each fetch clears first.
 */
#include "curl_loop.h"

#include "automation/automation_error.h"

namespace tevrak::bench {

CurlLoop::CurlLoop(const std::string& url) {
  platform::initializeCurl();
  easy_.setOption(CURLOPT_URL, url.c_str());
  easy_.setOption(CURLOPT_NOSIGNAL, 1L);
  easy_.setOption(CURLOPT_WRITEFUNCTION, &CurlLoop::onBody);
  easy_.setOption(CURLOPT_WRITEDATA, static_cast<void*>(this));
}

std::size_t CurlLoop::onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  static_cast<CurlLoop*>(self)->body_.append(data, size * count);
  // Any other count makes libcurl abort the transfer.
  return size * count;
}

const std::string& CurlLoop::fetch() {
  body_.clear();
  const CURLcode result = curl_easy_perform(easy_.get());
  if (result != CURLE_OK) {
    throw automation::AutomationError::failure("curl_easy_perform: " + easy_.errorDetail(result));
  }
  // Valid only until the next fetch overwrites it.
  return body_;
}

}  // namespace tevrak::bench
