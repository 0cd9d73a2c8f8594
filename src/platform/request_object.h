// RequestObject: the server-side HTTP request object. Members by name:
// setTimeouts(resolve, connect, send, receive), open(method, url, async),
// setRequestHeader(name, value), send(), Status, statusText,
// getResponseHeader(name), getAllResponseHeaders(), responseText,
// responseBody, readyState. Only synchronous GET is supported. Reading the
// response before a successful send fails, and says why the send failed.
// getResponseHeader of an absent header gives the empty text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/automation_error.h"
#include "automation/dispatch_object.h"
#include "automation/module_count.h"
#include "platform/http_exchange.h"
#include "platform/http_message.h"
#include "platform/request_address_policy.h"
#include "platform/request_body_limit.h"
#include "platform/request_cancellation.h"
#include "platform/response_text_search.h"
#include "platform/response_trail.h"

namespace tevrak::platform {

class RequestObject final
    : public automation::DispatchObject<RequestObject, automation::IDispatch, IRequestAddressPolicy, IResponseTrail,
                                        IRequestCancellation, IRequestBodyLimit, IResponseTextSearch> {
 public:
  explicit RequestObject(automation::ModuleCount& module);

  static const automation::DispatchTable<RequestObject>& dispatchTable();

  // Milliseconds; 0 or less means the longest wait the object allows.
  void setTimeouts(std::int64_t resolve, std::int64_t connect, std::int64_t send, std::int64_t receive);
  void open(const std::string& method, const std::string& url, bool async);
  void setRequestHeader(const std::string& name, const std::string& value);
  void send();

  const HttpResponse& response() const;
  std::string responseHeader(std::string_view name) const;
  std::string allResponseHeaders() const;
  // Both are made once per response and shared with every reader.
  const automation::Variant& responseText();
  const automation::Variant& responseBody() const;
  // IResponseTextSearch's search, which decodes only the part it finds
  // unless the text is already made or is not the body read as UTF-8.
  std::optional<std::string> responseTextPart(std::string_view lead, std::string_view stops);
  int readyState() const noexcept;

  automation::HResult keepToPublicAddresses() noexcept override {
    publicAddressesOnly_ = true;
    return automation::code::kOk;
  }
  automation::HResult cancelWhen(std::shared_ptr<const std::atomic<bool>> flag) noexcept override {
    cancelled_ = std::move(flag);
    return automation::code::kOk;
  }

  automation::HResult limitBodyTo(std::uint64_t bytes) noexcept override {
    maxBody_ = bytes;
    return automation::code::kOk;
  }

  automation::HResult responseTrail(automation::Variant* trail) noexcept override;
  automation::HResult findInResponseText(std::string_view lead, std::string_view stops,
                                         std::optional<std::string>* part) noexcept override;

 private:
  HttpTimeouts timeouts_;
  bool publicAddressesOnly_ = false;
  std::shared_ptr<const std::atomic<bool>> cancelled_;
  std::optional<std::uint64_t> maxBody_;
  std::optional<HttpRequest> request_;
  std::optional<HttpResponse> response_;
  automation::Variant responseBody_;  // the body, moved out of response_
  std::optional<automation::Variant> responseText_;
  std::optional<automation::AutomationError> sendFailure_;
};

}  // namespace tevrak::platform
