// tevrak diff DOMAIN [A [B]]: the changes between two audits of a site.
#include <iostream>

#include "automation/automation_error.h"
#include "automation/json_text.h"
#include "history/since_choice.h"
#include "report/history_report.h"
#include "report/report_language.h"
#include "session/history_choice.h"
#include "session/site_input.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::tr;

namespace {

using report::diffToJson;
using report::diffToText;

struct DiffOptions {
  std::string domain;
  std::vector<std::string> audits;  // none, A, or A and B
  std::string databaseFile;
  bool json = false;
};

// The options come by value because the domain is rewritten to its plain form below, while the
// parsed set stays as CLI11 left it. An AutomationError from these steps ends as one line on
// standard error and the usage status.
int runDiff(DiffOptions options) {
  try {
    // The site as the audit named it: http://Example.com/ is example.com.
    options.domain = session::siteDomainOf(options.domain);
    history::HistoryStore store = session::openExistingHistory(options.databaseFile);
    // The lookup uses the reduced domain, so it must follow siteDomainOf. The order of the pair
    // matters in the calls after it: from is the base and to is what is held against it.
    const auto [from, to] = history::auditsToCompare(store, options.domain, options.audits);
    const history::AuditChanges changes = history::computeChanges(&from, to);
    if (options.json) {
      // The JSON form gets its final newline here, while the text form is printed just as
      // diffToText made it.
      std::cout << automation::jsonText(diffToJson(from, to, changes), 2) << "\n";
    } else {
      std::cout << diffToText(from, to, changes);
    }
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak diff: " << error.description() << "\n";
    return kExitUsage;
  }
}

}  // namespace

CommandRunner addDiffCommand(CLI::App& app) {
  // Shared with the returned runner, because CLI11 writes into these fields during the parse,
  // after this function has returned.
  auto options = std::make_shared<DiffOptions>();
  CLI::App* command = app.add_subcommand("diff", tr("Print the changes between two audits of a site"));
  command->footer(
      tr("A and B are audits of DOMAIN, each its number (as tevrak history lists it) or a date\n"
         "YYYY-MM-DD (the latest audit on or before that day). Without B, from A to the latest\n"
         "audit; without either, between the latest two.\n"
         "Example: tevrak diff example.com 2026-12-01"));
  command->add_option("DOMAIN", options->domain, tr("The audited site's domain"))->required();
  // Takes zero to two values, so "tevrak diff example.com 3 7" leaves {"3", "7"} in audits.
  command->add_option("AUDITS", options->audits, tr("A, then B: each an audit's number or a date YYYY-MM-DD"))
      ->expected(0, 2)
      ->type_name("A [B]");
  command->add_option("--db", options->databaseFile, tr("The history file (default as for tevrak audit)"))
      ->type_name("FILE");
  command->add_flag("--json", options->json, tr("Print JSON"));
  return [options]() -> int { return runDiff(*options); };
}

}  // namespace tevrak::tools
