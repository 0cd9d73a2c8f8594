// CurlEasy: sole owner of one libcurl easy handle together with what the
// handle points at and must outlive it: the request's header list and the
// CURLOPT_ERRORBUFFER that libcurl writes its detail into.
//
// Every libcurl call on a handle goes through here; a failed call throws
// AutomationError naming the call and libcurl's own message.
#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/automation_error.h"

namespace tevrak::platform {

// Runs curl_global_init once per process, safely from any thread.
void initializeCurl();

class CurlEasy {
 public:
  CurlEasy();  // throws AutomationError when curl_easy_init fails
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;
  ~CurlEasy();

  CURL* get() const noexcept { return handle_.get(); }

  // Empties the error detail, so that a new transfer's failure is not
  // described by an earlier one's.
  void clearErrorDetail() noexcept { errorBuffer_[0] = '\0'; }

  template <typename Value>
  void setOption(CURLoption option, Value value) {
    check("curl_easy_setopt", option, curl_easy_setopt(handle_.get(), option, value));
  }

  // Replaces the header list (lines in libcurl's form: "Name: value",
  // "Name;" for an empty value, "Name:" to suppress one libcurl would add).
  void setHeaders(const std::vector<std::string>& lines);

  template <typename Value>
  Value info(CURLINFO item) const {
    Value value{};
    const CURLcode result = curl_easy_getinfo(handle_.get(), item, &value);
    if (result != CURLE_OK) {
      throw automation::AutomationError::withCode(automation::code::kHttpInternalError,
                                                  "curl_easy_getinfo: " + std::string(curl_easy_strerror(result)));
    }
    return value;
  }
  // A string item, or nothing when libcurl has none.
  std::optional<std::string> textInfo(CURLINFO item) const;

  // libcurl's detail for a failed transfer: the error buffer when the
  // transfer wrote one, else the generic text for the code.
  std::string errorDetail(CURLcode result) const;

 private:
  struct Cleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
  };
  struct FreeList {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
  };

  void check(const char* call, CURLoption option, CURLcode result) const;
  void attachErrorBuffer() noexcept;

  // Declared first so that they are destroyed after the handle that uses them.
  std::array<char, CURL_ERROR_SIZE> errorBuffer_{};
  std::unique_ptr<curl_slist, FreeList> headers_;
  std::unique_ptr<CURL, Cleanup> handle_;
};

}  // namespace tevrak::platform
