#include "calljson/page_outcome.h"

#include "automation/json_text.h"
#include "calljson/variant_json.h"
#include "interface/friend_link_identity.h"

namespace tevrak::calljson {

using Json = nlohmann::json;

Json callOutcomeJson(const host::CallOutcome& outcome) {
  if (outcome.error) {
    return {{"error",
             {{"code", automation::formatCode(outcome.error->code())}, {"description", outcome.error->description()}}}};
  }
  Json arguments = Json::array();
  for (const auto& argument : outcome.arguments) arguments.push_back(variantToJson(argument));
  return {{"value", variantToJson(*outcome.value)}, {"args", arguments}};
}

Json runPageDocument(const host::WebApplication& application, PageRequest request) {
  Json results = Json::array();
  {
    host::PageRunner page(application, component::kProgId,
                          request.bound ? host::Binding::Bound : host::Binding::Unbound);
    for (auto& call : request.calls)
      results.push_back(callOutcomeJson(page.call(call.method, std::move(call.arguments))));
  }
  // After OnEndPage, so that what the page left in the store shows.
  Json store = Json::object();
  for (const auto& [name, value] : application.application()->contents()) store[name] = variantToJson(value);
  return {{"results", results}, {"application", store}};
}

std::string pageAnswerText(const Json& answer) { return automation::jsonText(answer, 2) + "\n"; }

}  // namespace tevrak::calljson
