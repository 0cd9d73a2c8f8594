// tevrak page [FILE|-]: one page with several calls, described as JSON.
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/page_runner.h"
#include "interface/friend_link_identity.h"
#include "tools/activation_failure.h"
#include "tools/commands.h"
#include "tools/page_request.h"
#include "calljson/variant_json.h"

namespace tevrak::tools {

using calljson::variantFromJson;
using calljson::variantToJson;
using host::Binding;
using host::CallOutcome;
using host::PageRunner;

namespace {

using Json = nlohmann::json;

Json outcomeToJson(const CallOutcome& outcome) {
  if (outcome.error) {
    return {{"error", {{"code", automation::formatCode(outcome.error->code())}, {"description", outcome.error->description()}}}};
  }
  Json arguments = Json::array();
  for (const auto& argument : outcome.arguments) arguments.push_back(variantToJson(argument));
  return {{"value", variantToJson(*outcome.value)}, {"args", arguments}};
}

int runPage(const std::string& source) {
  Json input;
  try {
    if (source == "-") {
      input = Json::parse(std::cin);
    } else {
      std::ifstream file(source);
      if (!file) throw std::invalid_argument("cannot read " + source);
      input = Json::parse(file);
    }
  } catch (const std::exception& error) {
    std::cerr << "tevrak page: " << error.what() << "\n";
    return kExitUsage;
  }
  PageRequest request;
  host::WebApplication application;
  try {
    request = parsePageRequest(input);
    for (const auto& [name, value] : request.application.items())
      automation::check(application.application()->putValue(name, variantFromJson(value)));
  } catch (const std::exception& error) {
    std::cerr << "tevrak page: " << error.what() << "\n";
    return kExitUsage;
  }
  Json results = Json::array();
  try {
    PageRunner page(application, component::kProgId, request.bound ? Binding::Bound : Binding::Unbound);
    for (auto& call : request.calls) results.push_back(outcomeToJson(page.call(call.method, std::move(call.arguments))));
  } catch (const automation::AutomationError& error) {
    if (isActivationFailure(error)) {
      std::cerr << "tevrak page: cannot create " << component::kProgId << ": " << error.description() << "\n";
      return kExitUsage;
    }
    std::cerr << error.errorLine() << "\n";
    return kExitAutomationError;
  }
  Json store = Json::object();
  for (const auto& [name, value] : application.application()->contents()) store[name] = variantToJson(value);
  std::cout << Json{{"results", results}, {"application", store}}.dump(2, ' ', false, Json::error_handler_t::replace)
            << "\n";
  return kExitSuccess;
}

}  // namespace

CommandRunner addPageCommand(CLI::App& app) {
  auto source = std::make_shared<std::string>("-");
  CLI::App* page = app.add_subcommand("page", "Run one page with several calls, described as JSON");
  page->footer(
      "In:  {\"application\": {\"bdkzurl\": 1}, \"bound\": true,\n"
      "      \"calls\": [{\"method\": \"kz\", \"args\": [\"a.com\", null]}]}\n"
      "Out: {\"results\": [{\"value\": V, \"args\": [...]} or {\"error\": {\"code\": \"0x...\",\n"
      "      \"description\": \"...\"}}], \"application\": {...}}   (exit 0 even when calls fail)");
  page->add_option("FILE", *source, "The page as JSON, or - for standard input")->capture_default_str();
  return [source]() -> int { return runPage(*source); };
}

}  // namespace tevrak::tools
