#include "calljson/page_request.h"

#include <stdexcept>

#include "calljson/variant_json.h"

namespace tevrak::calljson {

using Json = nlohmann::json;

PageRequest parsePageRequest(const Json& json) {
  if (!json.is_object()) throw std::invalid_argument("the page must be a JSON object");
  PageRequest request;
  if (json.contains("application")) {
    if (!json["application"].is_object()) throw std::invalid_argument("\"application\" must be an object");
    request.application = json["application"];
  }
  if (json.contains("bound")) {
    if (!json["bound"].is_boolean()) throw std::invalid_argument("\"bound\" must be true or false");
    request.bound = json["bound"].get<bool>();
  }
  if (!json.contains("calls") || !json["calls"].is_array()) throw std::invalid_argument("\"calls\" must be an array");
  for (const Json& call : json["calls"]) {
    if (!call.is_object() || !call.contains("method") || !call["method"].is_string())
      throw std::invalid_argument("each call needs a \"method\" string");
    PageRequest::Call parsed{call["method"].get<std::string>(), {}};
    if (call.contains("args")) {
      if (!call["args"].is_array()) throw std::invalid_argument("\"args\" must be an array");
      for (const Json& argument : call["args"]) parsed.arguments.push_back(variantFromJson(argument));
    }
    request.calls.push_back(std::move(parsed));
  }
  return request;
}

}  // namespace tevrak::calljson
