#include "web/api_error.h"

#include <string>

#include "automation/json_text.h"

namespace tevrak::web {

nlohmann::json apiErrorJson(automation::HResult code, std::string_view description) {
  return {{"error", {{"code", automation::formatCode(code)}, {"description", std::string(description)}}}};
}

void answerApiError(httplib::Response& response, int httpStatus, automation::HResult code,
                    std::string_view description) {
  const nlohmann::json body = apiErrorJson(code, description);
  response.status = httpStatus;
  // Descriptions may quote what the web sent: replace broken bytes rather
  // than fail the answer.
  response.set_content(automation::jsonText(body), "application/json");
}

void answerApiError(httplib::Response& response, int httpStatus, const automation::AutomationError& error) {
  answerApiError(response, httpStatus, error.code(), error.description());
}

}  // namespace tevrak::web
