// CurlLoop: the peer of getHTML's benchmark, libcurl at its plainest: one
// easy handle, reused for every request so that its connection stays open,
// and the body gathered into a string.
#pragma once

#include <string>

#include "platform/curl_easy.h"

namespace tevrak::bench {

class CurlLoop {
 public:
  explicit CurlLoop(const std::string& url);

  // One GET of the address; returns the body. Throws AutomationError naming
  // curl_easy_perform and libcurl's message when the transfer fails.
  const std::string& fetch();

 private:
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept;

  std::string body_;
  platform::CurlEasy easy_;
};

}  // namespace tevrak::bench
