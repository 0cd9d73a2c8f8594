// The answer to a page document, as `tevrak page` prints it and the
// server's POST /api/page returns it:
//   {"results": [{"value": V, "args": [A...]} or {"error": {"code", "description"}}],
//    "application": {...the store after the calls...}}
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "calljson/page_request.h"
#include "host/page_runner.h"
#include "host/web_application.h"

namespace tevrak::calljson {

nlohmann::json callOutcomeJson(const host::CallOutcome& outcome);

// Runs the document's calls in order on one new page of the application,
// with one component object for them all. A call's failure is its result;
// an object that cannot be created or bound throws AutomationError.
nlohmann::json runPageDocument(const host::WebApplication& application, PageRequest request);

// The answer as text: indented, invalid UTF-8 replaced, a newline at the end.
std::string pageAnswerText(const nlohmann::json& answer);

}  // namespace tevrak::calljson
