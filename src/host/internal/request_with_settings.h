// RequestWithSettings: a request object as a page of the host sees it when
// the page's RequestSettings change something: every member goes to the
// real object, but setTimeouts and setRequestHeader("User-Agent", ...) are
// given the page's values in place of the caller's. The caller's by-
// reference arguments are never written. After each send it notes what
// came back (RequestSettings::watchAnswers), when the settings ask for it.
// A search of the response text goes to the real object, when it has one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/implements.h"
#include "automation/ref.h"
#include "host/request_settings.h"
#include "platform/response_text_search.h"

namespace tevrak::host::internal {

class RequestWithSettings final
    : public automation::Implements<RequestWithSettings, automation::IDispatch, platform::IResponseTextSearch> {
 public:
  // Asks request for the ids of the two members it changes.
  RequestWithSettings(automation::Ref<automation::IDispatch> request, std::shared_ptr<RequestSettings> settings);

  automation::HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  automation::HResult invoke(automation::DispId id, automation::InvokeKind kind,
                             std::span<automation::Variant> arguments, automation::Variant* result) noexcept override;
  automation::HResult findInResponseText(std::string_view lead, std::string_view stops,
                                         std::optional<std::string>* part) noexcept override;

 private:
  // The header's value, empty when the answer has none.
  std::string responseHeader(std::string_view name);
  // Empty when the object cannot tell (one that is not ours).
  std::vector<AnswerHop> responseTrail();
  void noteAnswer(automation::HResult sent);

  automation::Ref<automation::IDispatch> request_;
  std::shared_ptr<RequestSettings> settings_;
  std::optional<automation::DispId> setTimeoutsId_;
  std::optional<automation::DispId> setRequestHeaderId_;
  std::optional<automation::DispId> sendId_;
  std::optional<automation::DispId> getResponseHeaderId_;
};

}  // namespace tevrak::host::internal
