// tevrak ledger init|check: the exchange ledger without an audit: a first
// ledger from the last audit's partners, and a ledger checked row by row,
// or written back with the last audit's findings beside each row.
#include <iostream>

#include "automation/automation_error.h"
#include "ledger/ledger_export.h"
#include "report/display_width.h"
#include "report/ledger_cells.h"
#include "report/report_language.h"
#include "session/audit_session.h"
#include "session/latest_audit.h"
#include "session/site_input.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::fill;
using report::terminalSafe;
using report::tr;

namespace {

// One set serves both subcommands: domain and output are filled by init, file and csvSite by
// check, and databaseFile by either.
struct LedgerOptions {
  std::string domain;
  std::string file;
  std::string output;   // init: the file to write; empty for standard output
  std::string csvSite;  // check --csv: the audited site whose findings go beside the rows
  std::string databaseFile;
};

// Writes the template from the site's latest audit. Without an output file the CSV alone goes to
// standard output; with one, the count of partners is told on standard error.
int runInit(const LedgerOptions& options) {
  try {
    const history::AuditRecord audit = session::latestAuditOf(options.domain, options.databaseFile);
    if (options.output.empty()) {
      std::cout << ledger::ledgerTemplateCsv(audit);
      return kExitSuccess;
    }
    ledger::writeLedgerTemplate(options.output, audit);
    std::cerr << "ledger: " << terminalSafe(options.output) << " holds " << audit.partners.size()
              << " partners to fill in\n";
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak ledger: " << terminalSafe(error.description()) << "\n";
    return kExitUsage;
  }
}

// Reports on the ledger first and prints the CSV second. If the audit for --csv cannot be had, the
// summary and row errors are already out, but no CSV has been started.
int runCheck(const LedgerOptions& options) {
  try {
    const ledger::Ledger ledger = session::readSiteLedger(options.file);
    const std::string name = std::filesystem::path(options.file).filename().string();
    // With --csv standard output belongs to the CSV, so the summary and the row errors move to
    // standard error. Otherwise a redirected file would begin with lines that are not CSV.
    std::ostream& words = options.csvSite.empty() ? std::cout : std::cerr;
    words << terminalSafe(fill(report::trn("%1: %2 agreement", "%1: %2 agreements", ledger.agreements.size()),
                               {name, std::to_string(ledger.agreements.size())}))
          << "\n";
    for (const audit::LedgerRowError& error : ledger.rowErrors) {
      words << "  " << terminalSafe(report::ledgerRowErrorText(error)) << "\n";
    }
    if (!options.csvSite.empty()) {
      const history::AuditRecord audit = session::latestAuditOf(options.csvSite, options.databaseFile);
      std::cout << ledger::ledgerWithFindingsCsv(ledger, audit, session::siteDomainOf);
    }
    // Rows that cannot be used decide the status even when the CSV was printed, so a script can
    // tell a complete ledger from one that needs attention.
    return ledger.rowErrors.empty() ? kExitSuccess : kExitAttention;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak ledger: " << terminalSafe(error.description()) << "\n";
    return kExitUsage;
  }
}

}  // namespace

CommandRunner addLedgerCommand(CLI::App& app) {
  auto options = std::make_shared<LedgerOptions>();
  CLI::App* command = app.add_subcommand("ledger", tr("Make or check the exchange ledger, without an audit"));
  // Exactly one of init and check must be given; the runner below relies on it.
  command->require_subcommand(1);
  command->footer(
      tr("The ledger is a CSV file as a spreadsheet saves it (UTF-8, or GBK) or a TOML file: per partner\n"
         "the site, the anchor text agreed theirs to us and ours to them, the page their link must sit\n"
         "on (the home page by default), the date, the contact and a note. tevrak audit --ledger FILE\n"
         "checks it at every audit.\n"
         "Example: tevrak ledger init example.com -o ledger.csv"));
  CLI::App* init = command->add_subcommand("init", tr("Write a ledger of the last audit's partners, to fill in"));
  init->add_option("DOMAIN", options->domain, tr("The audited site's domain"))->required();
  init->add_option("-o,--output", options->output, tr("The file to write (default: standard output)"))
      ->type_name("FILE");
  init->add_option("--db", options->databaseFile, tr("The history file (default as for tevrak audit)"))
      ->type_name("FILE");
  CLI::App* check =
      command->add_subcommand("check", tr("Check a ledger row by row (exit status 3 when a row cannot be used)"));
  check->add_option("FILE", options->file, tr("The ledger"))->required();
  check
      ->add_option("--csv", options->csvSite,
                   tr("Print the ledger back as CSV with the last audit of this site's findings beside each row"))
      ->type_name("DOMAIN");
  check->add_option("--db", options->databaseFile, tr("The history file (default as for tevrak audit)"))
      ->type_name("FILE");
  // The main program puts only its direct subcommands into groups. These two sit one level deeper,
  // so their headings and help flags are set here.
  for (CLI::App* sub : {init, check}) {
    sub->group(tr("Subcommands"));
    if (CLI::Option* help = sub->get_help_ptr()) help->group(tr("Options"));
  }
  // As one subcommand is required, init not being parsed means that check was.
  return [options, init]() -> int { return init->parsed() ? runInit(*options) : runCheck(*options); };
}

}  // namespace tevrak::tools
