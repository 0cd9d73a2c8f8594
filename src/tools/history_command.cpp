// tevrak history DOMAIN: the audits of a site in the history, or one
// partner's timeline through them.
#include <iostream>

#include "audit/report/history_report.h"
#include "automation/automation_error.h"
#include "audit/report/report_language.h"
#include "tools/commands.h"
#include "tools/history_command_support.h"

namespace tevrak::tools {

using audit::report::tr;

namespace {

using audit::report::auditsToJson;
using audit::report::auditsToTable;
using audit::report::timelineToJson;
using audit::report::timelineToTable;

struct HistoryCommandOptions {
  std::string domain;
  std::string partner;
  std::string databaseFile;
  bool json = false;
};

void printJson(const nlohmann::json& json) {
  std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

int runHistory(const HistoryCommandOptions& options) {
  std::optional<history::HistoryStore> store = openExistingHistory(options.databaseFile);
  if (!store) return kExitUsage;
  try {
    if (!options.partner.empty()) {
      const auto timeline = store->timeline(options.domain, options.partner);
      if (timeline.empty()) {
        std::cerr << "tevrak history: no audit of " << options.domain << " lists " << options.partner << "\n";
      }
      if (options.json) {
        printJson(timelineToJson(options.domain, options.partner, timeline));
      } else if (!timeline.empty()) {
        std::cout << timelineToTable(timeline);
      }
      return kExitSuccess;
    }
    const auto audits = store->audits(options.domain);
    if (audits.empty()) std::cerr << "tevrak history: no audit of " << options.domain << " in " << store->file().string() << "\n";
    if (options.json) {
      printJson(auditsToJson(options.domain, audits));
    } else if (!audits.empty()) {
      std::cout << auditsToTable(audits);
    }
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak history: " << error.description() << "\n";
    return kExitUsage;
  }
}

}  // namespace

CommandRunner addHistoryCommand(CLI::App& app) {
  auto options = std::make_shared<HistoryCommandOptions>();
  CLI::App* command = app.add_subcommand("history", tr("List the audits of a site in the history"));
  command->footer(
      tr("Lists the recorded audits of DOMAIN, oldest first: date, partners, how many link back, are\n"
         "nofollow or failed, and how many changes each found since the one before. With --partner,\n"
         "one partner's findings in each audit instead.\n"
         "Example: tevrak history example.com --partner guqin.example"));
  command->add_option("DOMAIN", options->domain, tr("The audited site's domain"))->required();
  command->add_option("--partner", options->partner, tr("Show this partner host's timeline"))->type_name("HOST");
  command->add_option("--db", options->databaseFile, tr("The history file (default as for tevrak audit)"))->type_name("FILE");
  command->add_flag("--json", options->json, tr("Print JSON"));
  return [options]() -> int { return runHistory(*options); };
}

}  // namespace tevrak::tools
