// tevrak page [FILE|-]: one page with several calls, described as JSON.
#include <fstream>
#include <iostream>
#include <sstream>

#include "calljson/page_outcome.h"
#include "calljson/variant_json.h"
#include "console/activation_failure.h"
#include "report/report_language.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::tr;

using calljson::PageRequest;

namespace {

using Json = nlohmann::json;

// Works in three stages with their own error handling: read the JSON, build the request and the
// application, then run the calls. Bad input in the first two gives the usage status.
int runPage(const std::string& source) {
  Json input;
  try {
    if (source == "-") {
      input = Json::parse(std::cin);
    } else {
      std::ifstream file(source);
      // Thrown to reach the handler that also takes JSON syntax errors, so both are told in the
      // same form.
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
    // The application's values must be set before the calls run, and before request is moved from
    // below.
    request = calljson::parsePageRequest(input);
    for (const auto& [name, value] : request.application.items())
      automation::check(application.application()->putValue(name, calljson::variantFromJson(value)));
  } catch (const std::exception& error) {
    std::cerr << "tevrak page: " << error.what() << "\n";
    return kExitUsage;
  }
  Json answer;
  try {
    answer = calljson::runPageDocument(application, std::move(request));
  } catch (const automation::AutomationError& error) {
    // A component that could not be activated gets its own explanation and the usage status; other
    // automation errors keep their code in the line and get the automation status.
    if (console::isActivationFailure(error)) {
      std::cerr << console::activationFailureText("tevrak page", error.description()) << "\n";
      return kExitUsage;
    }
    std::cerr << error.errorLine() << "\n";
    return kExitAutomationError;
  }
  std::cout << calljson::pageAnswerText(answer);
  return kExitSuccess;
}

}  // namespace

CommandRunner addPageCommand(CLI::App& app) {
  // The bound string starts as "-", so without FILE the page is read from standard input. The
  // runner shares it, which keeps it alive through the parse.
  auto source = std::make_shared<std::string>("-");
  CLI::App* page = app.add_subcommand("page", tr("Run one page with several calls, described as JSON"));
  page->footer(
      "In:  {\"application\": {\"bdkzurl\": 1}, \"bound\": true,\n"
      "      \"calls\": [{\"method\": \"kz\", \"args\": [\"a.com\", null]}]}\n"
      "Out: {\"results\": [{\"value\": V, \"args\": [...]} or {\"error\": {\"code\": \"0x...\",\n"
      "      \"description\": \"...\"}}], \"application\": {...}}   (exit 0 even when calls fail)");
  page->add_option("FILE", *source, "The page as JSON, or - for standard input")->capture_default_str();
  return [source]() -> int { return runPage(*source); };
}

}  // namespace tevrak::tools
