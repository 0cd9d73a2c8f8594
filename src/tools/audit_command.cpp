// tevrak audit DOMAIN: every friend link of a site, checked.
#include <iostream>

#include "tools/audit_session.h"
#include "tools/commands.h"

namespace tevrak::tools {

using audit::AuditRequest;
using audit::kDefaultJobs;
using audit::kMaxJobs;

namespace {

struct AuditOptions {
  AuditRequest request;
  bool json = false;
  bool csv = false;
  std::string htmlFile;
  unsigned paceMilliseconds = 0;
  HistoryOptions history;
  std::string failOn;
  std::string notifyUrl;
};

// --fail-on's names; false after printing a name it does not know.
bool parseFailOn(const std::string& list, history::ChangeFilter& filter) {
  const std::vector<std::string> names = history::ChangeFilter::namesOf(list);
  for (const std::string& name : names) {
    if (history::ChangeFilter::isChangeName(name)) continue;
    std::cerr << "tevrak audit: --fail-on: unknown name " << name << " (the changes are "
              << history::changeNamesList() << ")\n";
    return false;
  }
  filter = history::ChangeFilter::of(names);
  return true;
}

int runAuditCommand(const AuditOptions& options) {
  AuditOutputs outputs;
  outputs.format = options.json ? AuditFormat::Json : options.csv ? AuditFormat::Csv : AuditFormat::Table;
  if (!options.htmlFile.empty()) outputs.htmlFile = options.htmlFile;
  outputs.history = options.history;
  outputs.notifyUrl = options.notifyUrl;
  if (!parseFailOn(options.failOn, outputs.failOn)) return kExitUsage;
  AuditRequest request = options.request;
  request.pace = std::chrono::milliseconds(options.paceMilliseconds);
  return runAuditSession(request, outputs);
}

}  // namespace

CommandRunner addAuditCommand(CLI::App& app) {
  auto options = std::make_shared<AuditOptions>();
  CLI::App* audit = app.add_subcommand("audit", "Audit every friend link of a site");
  audit->footer(
      "Lists the partner links of http://DOMAIN with getLinks, then checks each partner at once\n"
      "on several worker pages: one fetch of the partner page (status, time, whether it holds\n"
      "DOMAIN as wl judges it, nofollow, outbound links), and baidu, kz, guge and pr for its host.\n"
      "Progress goes to stderr; Ctrl-C stops after the partners in hand and prints what is done\n"
      "(exit 130), a second Ctrl-C quits at once. Exit 1 when the home page or getLinks fails.\n"
      "Example: tevrak audit example.com --html audit.html");
  audit->add_option("DOMAIN", options->request.domain, "The site's domain, as getLinks takes it (no http://)")
      ->required();
  audit->add_option("-j,--jobs", options->request.jobs, "Partners checked at the same time")
      ->check(CLI::Range(1u, kMaxJobs))
      ->capture_default_str();
  CLI::Option* json = audit->add_flag("--json", options->json, "Print one JSON document with every field");
  audit->add_flag("--csv", options->csv, "Print CSV (with a UTF-8 byte-order mark)")->excludes(json);
  audit->add_option("--html", options->htmlFile, "Also write a self-contained HTML report to FILE");
  audit->add_option("--ignore", options->request.ignoredHosts, "Do not check this host or its subdomains (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit->add_option("--pace", options->paceMilliseconds,
                    "Milliseconds between two queries to one search service, over all workers (0: no pause)")
      ->check(CLI::Range(0u, 60000u))
      ->capture_default_str();
  addHistoryOptions(*audit, options->history);
  audit->add_option("--fail-on", options->failOn,
                    "Exit 3 when the audit finds one of these changes since the last audit (a list such as "
                    "lost,nofollow,failed,gone)")
      ->type_name("LIST");
  audit->add_option("--notify", options->notifyUrl,
                    "POST the changes since the last audit, when there are any, as JSON to this web hook")
      ->type_name("URL");
  return [options]() -> int { return runAuditCommand(*options); };
}

}  // namespace tevrak::tools
