// tevrak call [--unbound] METHOD [ARG...]
#include <cstdio>
#include <iostream>

#include "calljson/call_argument.h"
#include "calljson/variant_json.h"
#include "console/activation_failure.h"
#include "host/page_runner.h"
#include "interface/friend_link_identity.h"
#include "report/report_language.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::tr;

using host::Binding;
using host::CallOutcome;
using host::PageRunner;

namespace {
// Filled in by CLI11 while it parses the command line and read by runCall afterwards. The
// arguments stay raw text until then.
struct CallOptions {
  bool unbound = false;
  std::string method;
  std::vector<std::string> arguments;
};

int runCall(const CallOptions& options) {
  std::vector<automation::Variant> arguments;
  try {
    // All arguments are parsed before the page is made, so a malformed one ends the command
    // without creating the component.
    for (const auto& text : options.arguments) arguments.push_back(calljson::parseCallArgument(text));
  } catch (const std::invalid_argument& error) {
    std::cerr << "tevrak call: " << error.what() << "\n";
    return kExitUsage;
  }
  host::WebApplication application;
  try {
    // A bound page is the default; --unbound leaves out the OnStartPage call.
    PageRunner page(application, component::kProgId, options.unbound ? Binding::Unbound : Binding::Bound);
    CallOutcome outcome = page.call(options.method, std::move(arguments));
    // A method's own error comes back in the outcome, not as an exception. The value is
    // dereferenced only once an error is ruled out.
    if (outcome.error) {
      std::cerr << outcome.error->errorLine() << "\n";
      return kExitAutomationError;
    }
    calljson::writeVariantJson(std::cout, *outcome.value);
    std::cout << "\n";
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    // An AutomationError can also mean that the class could not be created, which is a set-up
    // matter and exits 2 where other errors exit 1.
    if (console::isActivationFailure(error)) {
      std::cerr << console::activationFailureText("tevrak call", error.description()) << "\n";
      return kExitUsage;
    }
    std::cerr << error.errorLine() << "\n";
    return kExitAutomationError;
  }
}
}  // namespace

CommandRunner addCallCommand(CLI::App& app) {
  // CLI11 writes to these fields after this function has returned. The returned lambda holds a
  // copy of the shared pointer, which keeps them alive through parsing and the run.
  auto options = std::make_shared<CallOptions>();
  CLI::App* call = app.add_subcommand("call", tr("Call one method of TevrakExt.friendLink on a fresh page"));
  call->footer(
      "Arguments: plain text is a string; @PATH the bytes of file PATH; :empty is Empty;\n"
      ":int:N a 16-bit integer. Double a leading @ or : to pass it as text (@@x is \"@x\").\n"
      "Prints the result as one line of JSON (exit 0), or 'error 0xXXXXXXXX: DESCRIPTION'\n"
      "on stderr (exit 1). Usage errors and an unregistered class exit 2.\n"
      "Put -- before arguments that begin with '-'.\n"
      "Example: tevrak call getLinks example.com");
  call->add_flag("--unbound", options->unbound, "Do not call OnStartPage before the method");
  call->add_option("METHOD", options->method, "Method name (letter case does not matter)")->required();
  call->add_option("ARG", options->arguments, "Arguments, passed by reference");
  return [options]() -> int { return runCall(*options); };
}

}  // namespace tevrak::tools
