/*
 * Answers the JSON API: a health check, single calls and whole page documents. Both POST routes
 * follow one path: jsonBody checks the content type and parses the body, or has already answered
 * the error; the handler then checks the shape, runs the page and writes its result. What is wrong
 * with the request's shape travels as BadRequest and becomes a 400, while an AutomationError gets
 * a status chosen from its code. The handlers share nothing but the application, held by
 * reference.
 */
#include "web/api_routes.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/activation.h"
#include "automation/text_compare.h"
#include "calljson/page_outcome.h"
#include "calljson/variant_json.h"
#include "interface/friend_link_identity.h"
#include "web/api_error.h"

namespace tevrak::web {

namespace {

using automation::AutomationError;
using Json = nlohmann::json;
namespace code = automation::code;

constexpr const char* kJson = "application/json";
constexpr int kDeepestNesting = 64;

// Thrown by the parsing below; answered 400 with its text.
struct BadRequest {
  std::string description;
};

// Parameters after the semicolon and the spaces before it are ignored: "Application/JSON ;
// charset=utf-8" is accepted.
bool isJsonContentType(std::string_view type) {
  const std::size_t end = type.find(';');
  std::string_view media = type.substr(0, end);
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  return automation::equalsIgnoringAsciiCase(media, kJson);
}

// The body as JSON, or the error answered.
std::optional<Json> jsonBody(const httplib::Request& request, httplib::Response& response) {
  if (!isJsonContentType(request.get_header_value("Content-Type"))) {
    answerApiError(response, 415, code::kInvalidArgument, "the body must be JSON, sent as application/json");
    return std::nullopt;
  }
  // A type of its own, which the Json::exception handler does not catch, so that depth gets its
  // own message.
  struct TooDeep {};
  // Nesting that no call needs is refused while parsing, before any code
  // that recurses over the document sees it.
  auto limitDepth = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kDeepestNesting) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(request.body, limitDepth);
  } catch (const Json::exception& error) {
    answerApiError(response, 400, code::kInvalidArgument, std::string("malformed JSON: ") + error.what());
  } catch (const TooDeep&) {
    answerApiError(response, 400, code::kInvalidArgument,
                   "JSON nested more than " + std::to_string(kDeepestNesting) + " deep");
  }
  return std::nullopt;
}

// The codes listed count as the caller's mistakes; one not listed counts as the server's, 503 or
// 500.
int statusForCallError(automation::HResult failure) {
  switch (failure) {
    case code::kUnknownName:
    case code::kMemberNotFound:
      return 404;
    case code::kBadParamCount:
    case code::kTypeMismatchArgument:
    case code::kTypeMismatch:
    case code::kInvalidArgument:
    case code::kInvalidProcedureCall:
    case code::kSubscriptOutOfRange:
    case code::kStreamArguments:
      return 400;
    default:
      return automation::isActivationFailure(failure) ? 503 : 500;
  }
}

// Without "args" the call has no arguments. The converter's std::invalid_argument must become
// BadRequest here, because answerCall does not catch it.
std::vector<automation::Variant> callArguments(const Json& body) {
  std::vector<automation::Variant> arguments;
  if (!body.contains("args")) return arguments;
  if (!body["args"].is_array()) throw BadRequest{"\"args\" must be an array"};
  try {
    for (const Json& argument : body["args"]) arguments.push_back(calljson::variantFromJson(argument));
  } catch (const std::invalid_argument& error) {
    throw BadRequest{error.what()};
  }
  return arguments;
}

// A failed call can arrive in two ways, as outcome.error or as a thrown AutomationError; both go
// through statusForCallError, so the same code gets the same status.
void answerCall(const host::WebApplication& application, const httplib::Request& request, httplib::Response& response) {
  std::optional<Json> body = jsonBody(request, response);
  if (!body) return;
  try {
    if (!body->is_object() || !body->contains("method") || !(*body)["method"].is_string())
      throw BadRequest{"the call must be an object with a \"method\" string"};
    std::vector<automation::Variant> arguments = callArguments(*body);
    host::PageRunner page(application, component::kProgId, host::Binding::Bound);
    host::CallOutcome outcome = page.call((*body)["method"].get<std::string>(), std::move(arguments));
    // Returns before the value is dereferenced below, which is done only when there is no error.
    if (outcome.error) {
      answerApiError(response, statusForCallError(outcome.error->code()), *outcome.error);
      return;
    }
    std::ostringstream text;
    calljson::writeVariantJson(text, *outcome.value);
    text << "\n";
    response.set_content(text.str(), kJson);
  } catch (const BadRequest& bad) {
    answerApiError(response, 400, code::kInvalidArgument, bad.description);
  } catch (const AutomationError& error) {
    answerApiError(response, statusForCallError(error.code()), error);
  }
}

void answerPage(const host::WebApplication& application, const httplib::Request& request, httplib::Response& response) {
  std::optional<Json> body = jsonBody(request, response);
  if (!body) return;
  try {
    // Checked ahead of parsing, so that a document cannot bring application values of its own; a
    // body that is not an object falls through to parsePageRequest.
    if (body->is_object() && body->contains("application"))
      throw BadRequest{"\"application\": the application values are the server's own"};
    calljson::PageRequest page;
    // Only the parsing is inside this inner try, so a std::invalid_argument thrown while the page
    // runs is not reported as a bad request.
    try {
      page = calljson::parsePageRequest(*body);
    } catch (const std::invalid_argument& error) {
      throw BadRequest{error.what()};
    }
    response.set_content(calljson::pageAnswerText(calljson::runPageDocument(application, std::move(page))), kJson);
  } catch (const BadRequest& bad) {
    answerApiError(response, 400, code::kInvalidArgument, bad.description);
  } catch (const AutomationError& error) {
    // Unlike in a single call, an error that escapes the page document is not put down to the
    // caller: there is no 404 or 400 here.
    answerApiError(response, automation::isActivationFailure(error.code()) ? 503 : 500, error);
  }
}

}  // namespace

// The slash after "api" matters: "/api/call" is the API's, "/api" and "/apiary" are not.
bool isApiPath(std::string_view path) noexcept { return path.starts_with("/api/") || path == "/healthz"; }

// The handlers keep a reference to the application, so it must live as long as the server answers
// requests.
void addApiRoutes(httplib::Server& http, const host::WebApplication& application) {
  http.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{\"status\":\"ok\"}\n", kJson);
  });
  http.Post("/api/call", [&application](const httplib::Request& request, httplib::Response& response) {
    answerCall(application, request, response);
  });
  http.Post("/api/page", [&application](const httplib::Request& request, httplib::Response& response) {
    answerPage(application, request, response);
  });
}

}  // namespace tevrak::web
