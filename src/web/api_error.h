// The JSON API's errors: {"error":{"code","description"}} with an HTTP
// status that fits, the code written as the automation error's eight hex
// digits (as `tevrak call` prints it).
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::web {

// {"error":{"code","description"}}, for an answer or an event.
nlohmann::json apiErrorJson(automation::HResult code, std::string_view description);

void answerApiError(httplib::Response& response, int httpStatus, automation::HResult code,
                    std::string_view description);

void answerApiError(httplib::Response& response, int httpStatus, const automation::AutomationError& error);

}  // namespace tevrak::web
