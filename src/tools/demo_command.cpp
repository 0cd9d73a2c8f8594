// tevrak demo: the audit of a bundled sample web, served locally.
#include <stdlib.h>

#include <iostream>

#include "console/audit_outputs.h"
#include "console/ledger_input.h"
#include "localweb/process_environment.h"
#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "localweb/sample_web_state.h"
#include "report/report_language.h"
#include "report/verdict_legend.h"
#include "session/demo_folder.h"
#include "session/demo_request.h"
#include "tools/bundled_data.h"
#include "tools/commands.h"
#include "tools/history_options.h"

namespace tevrak::tools {

using audit::AuditRequest;
using audit::kDefaultJobs;
using audit::kMaxJobs;
using console::AuditOutputs;
using console::runAuditWithOutputs;
using localweb::kSampleHome;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using report::tr;

namespace {

// Holds the command line's values, with defaults that make a plain `tevrak demo` complete: the
// bundled web in state 1, a table, and an HTML report in the current folder.
struct DemoOptions {
  std::string sampleWeb;  // empty for the bundled one
  unsigned jobs = kDefaultJobs;
  std::string htmlFile = "demo-audit.html";
  bool json = false;
  bool csv = false;
  int state = 1;
  HistoryOptions history;
  bool wide = false;
  std::size_t width = 0;
  // The option belongs to the CLI::App. It is kept because ledgerFile is empty both without
  // --ledger and with --ledger alone, and only the option's count tells the two apart.
  CLI::Option* ledger = nullptr;
  std::string ledgerFile;  // empty with --ledger: the sample web's own
};

// Serves the sample web, points this process at it and runs an ordinary audit there. The server
// and the history folder are locals of this function, so they last until the audit has returned
// its exit code.
int runDemo(const DemoOptions& options) {
  std::optional<SampleWebRoutes> routes;
  const std::filesystem::path sampleWeb = givenOrBundled(options.sampleWeb, "sampleweb");
  try {
    // Loaded before the server starts, so a missing or unreadable sample web ends the command with
    // nothing to undo.
    routes = localweb::loadSampleWebState(sampleWeb, options.state);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak demo: " << error.description() << "\n";
    return kExitUsage;
  }
  const SampleWebServer server(std::move(*routes));
  // For this process only, before any request is made.
  localweb::useSampleWebForThisProcess(server);
  std::cerr << "demo: the sample web of " << sampleWeb.string() << " is served at " << server.origin() << "; auditing "
            << kSampleHome << "\n";

  session::SessionRequest request = session::demoRequestOf(kSampleHome, options.jobs);
  AuditOutputs outputs;
  outputs.format = console::auditFormatOf(options.json, false, options.csv);
  if (!options.htmlFile.empty()) outputs.htmlFile = options.htmlFile;
  // The options are const and the database file may have to be filled in, so the changes go to a
  // copy.
  HistoryOptions history = options.history;
  // A demo records into a history of its own run unless --db names one.
  const session::DemoFolder folder;
  // The folder is asked for a file only when a history is wanted and none was named. With the
  // history off, failing to make a temporary folder cannot stop the demo.
  if (!history.off && history.databaseFile.empty()) {
    const std::optional<std::filesystem::path> file = folder.historyFile();
    if (!file) {
      std::cerr << "tevrak demo: cannot create a temporary folder for the history\n";
      return kExitUsage;
    }
    history.databaseFile = file->string();
  }
  if (!useHistory(history, request)) return kExitUsage;
  outputs.wide = options.wide;
  // Zero stands for no --width. The option accepts 20 to 1000, so a user cannot give zero, and
  // outputs.width then keeps its default.
  if (options.width > 0) outputs.width = options.width;
  // Three cases: without --ledger the count is 0 and no ledger is read; --ledger alone takes
  // ledger.csv from the sample web in use, which may be the one given by --sampleweb; --ledger
  // FILE takes that file.
  if (options.ledger->count() > 0) {
    const std::string file = options.ledgerFile.empty() ? (sampleWeb / "ledger.csv").string() : options.ledgerFile;
    if (!console::loadLedger("demo", file, request)) return kExitUsage;
  }
  return runAuditWithOutputs(std::move(request), outputs);
}

}  // namespace

CommandRunner addDemoCommand(CLI::App& app) {
  // Shared with the returned function, since parsing fills the fields only after this function has
  // ended.
  auto options = std::make_shared<DemoOptions>();
  CLI::App* demo = app.add_subcommand("demo", tr("Audit the bundled sample web, served on 127.0.0.1"));
  demo->footer(
      "Starts a local server for the sample web (a home site in gb2312 with partner sites in\n"
      "several charsets, and stand-ins for the search engines and the PR-code service), makes\n"
      "it the HTTP proxy of this process only, runs `tevrak audit chayuan.example` against it,\n"
      "prints the table, writes the HTML report and stops the server. It exits 0 when it ran,\n"
      "though the sample web has failing partners on purpose.\n\n" +
      report::verdictLegend());
  demo->add_option("--sampleweb", options->sampleWeb,
                   "The sample web's folder (holding routes.txt; default: the bundled one)");
  // The range check lets CLI11 refuse zero or too many jobs while parsing, before a server is
  // started.
  demo->add_option("-j,--jobs", options->jobs, "Partners checked at the same time")
      ->check(CLI::Range(1u, kMaxJobs))
      ->capture_default_str();
  demo->add_option("--html", options->htmlFile, "Where to write the HTML report (empty: none)")->capture_default_str();
  CLI::Option* json = demo->add_flag("--json", options->json, tr("Print JSON in place of the table"));
  // Only one format can go to standard output, so --csv together with --json is refused while
  // parsing.
  demo->add_flag("--csv", options->csv, tr("Print CSV (with a UTF-8 byte-order mark)"))->excludes(json);
  demo->add_flag("--wide", options->wide, tr("Print every cell whole, each row on one line"));
  demo->add_option("--width", options->width, tr("Fit the table to this many columns (default: the terminal's)"))
      ->check(CLI::Range(std::size_t{20}, std::size_t{1000}));
  // Expecting zero to one values makes FILE optional, which is what allows --ledger to stand
  // alone.
  options->ledger = demo->add_option("--ledger", options->ledgerFile,
                                     tr("Check the partners against this exchange ledger (alone: the sample web's "
                                        "ledger.csv, one of each finding planted)"))
                        ->type_name("[FILE]")
                        ->expected(0, 1);
  addHistoryOptions(*demo, options->history);
  // The sample web a week later, for showing and testing the changes.
  demo->add_option("--sampleweb-state", options->state, "The sample web's state (1 or 2)")
      ->check(CLI::Range(1, localweb::kSampleWebStates))
      ->group("");
  return [options]() -> int { return runDemo(*options); };
}

}  // namespace tevrak::tools
