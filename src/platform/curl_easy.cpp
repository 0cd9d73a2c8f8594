#include "platform/curl_easy.h"

namespace tevrak::platform {

using automation::AutomationError;
namespace code = automation::code;

void initializeCurl() {
  // A function-local static is initialised exactly once even when threads
  // race here; a failure leaves it uninitialised, so the next call retries.
  static const bool initialized = [] {
    const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
      throw AutomationError::withCode(code::kHttpInternalError,
                                      "curl_global_init: " + std::string(curl_easy_strerror(result)));
    }
    return true;
  }();
  (void)initialized;
}

CurlEasy::CurlEasy() {
  initializeCurl();
  handle_.reset(curl_easy_init());
  if (!handle_) throw AutomationError::withCode(code::kHttpInternalError, "curl_easy_init failed");
  attachErrorBuffer();
}

CurlEasy::~CurlEasy() = default;

void CurlEasy::attachErrorBuffer() noexcept {
  // Cleared so that errorDetail() can tell whether libcurl has written a message.
  errorBuffer_[0] = '\0';
  // Cannot fail for this option: it only stores the pointer.
  curl_easy_setopt(handle_.get(), CURLOPT_ERRORBUFFER, errorBuffer_.data());
}

void CurlEasy::setHeaders(const std::vector<std::string>& lines) {
  std::unique_ptr<curl_slist, FreeList> list;
  for (const std::string& line : lines) {
    // On failure curl_slist_append returns null and leaves the old list alone, so `list` still
    // owns it and frees it during the throw. On success ownership must be released before the
    // reset, which would otherwise free nodes still in use.
    curl_slist* extended = curl_slist_append(list.get(), line.c_str());
    if (!extended) throw AutomationError::outOfMemory();
    (void)list.release();  // now part of `extended`
    list.reset(extended);
  }
  // The handle gets the new list before the assignment below frees the old one, so it does not
  // point at freed memory in between. No lines give a null list, which restores libcurl's own
  // headers.
  setOption(CURLOPT_HTTPHEADER, list.get());
  headers_ = std::move(list);
}

std::optional<std::string> CurlEasy::textInfo(CURLINFO item) const {
  const char* text = info<const char*>(item);
  if (!text) return std::nullopt;
  return std::string(text);
}

// The buffer's message is usually more specific; the general text for the code is the fallback
// when it is empty.
std::string CurlEasy::errorDetail(CURLcode result) const {
  if (errorBuffer_[0] != '\0') return errorBuffer_.data();
  return curl_easy_strerror(result);
}

void CurlEasy::check(const char* call, CURLoption option, CURLcode result) const {
  if (result == CURLE_OK) return;
  if (result == CURLE_OUT_OF_MEMORY) throw AutomationError::outOfMemory();
  const curl_easyoption* described = curl_easy_option_by_id(option);
  std::string description =
      std::string(call) + "(" + (described ? described->name : "?") + "): " + curl_easy_strerror(result);
  throw AutomationError::withCode(code::kHttpInternalError, std::move(description));
}

}  // namespace tevrak::platform
