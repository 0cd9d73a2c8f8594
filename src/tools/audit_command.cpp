// tevrak audit DOMAIN: every friend link of a site, checked.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "audit/audit_run.h"
#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "report/audit_cells.h"
#include "report/display_width.h"
#include "report/ledger_cells.h"
#include "report/report_language.h"
#include "session/audit_config.h"
#include "session/site_input.h"
#include "tools/audit_outputs.h"
#include "tools/batch_input.h"
#include "tools/commands.h"
#include "tools/history_options.h"

namespace tevrak::tools {

using audit::AuditRequest;
using audit::kDefaultJobs;
using audit::kMaxJobs;
using audit::kVerdicts;
using audit::Verdict;
using audit::verdictName;
using audit::verdictNamed;
using audit::VerdictRules;
using report::chooseLanguage;
using report::languageNamed;
using report::RowOrder;
using report::tr;
using report::verdictLabel;
using report::verdictMeaning;
using session::AuditConfig;
using session::defaultConfigFile;
using session::readAuditConfig;
using session::readSiteInput;
using session::SiteInput;

namespace {

constexpr unsigned kDefaultMaxPageMiB = audit::kDefaultMaxPageBytes >> 20;

struct AuditOptions {
  AuditRequest request;
  std::vector<std::string> sites;
  std::string batchFile;
  bool json = false;
  bool jsonLines = false;
  bool csv = false;
  unsigned maxPageMiB = kDefaultMaxPageMiB;
  std::size_t memoryMiB = 0;
  std::string htmlFile;
  unsigned paceMilliseconds = 0;
  std::string order = "verdict";
  bool wide = false;
  std::size_t width = 0;
  std::vector<std::string> failOn;
  double timeoutSeconds = 0;
  std::string configFile;
  std::string ledgerFile;
  HistoryOptions history;
  std::string notifyUrl;
  session::TaskPlace place;
  unsigned redisWaitSeconds = 60;
  // The options, to tell those given on the command line from defaults.
  std::map<std::string, CLI::Option*> given;

  bool onCommandLine(const std::string& name) const {
    const auto found = given.find(name);
    return found != given.end() && found->second->count() > 0;
  }
};

// The config file's settings where the command line gives none; the
// ignore lists of both count.
void applyConfig(const AuditConfig& config, AuditOptions& options) {
  const auto take = [&](const char* name, const auto& value, auto& target) {
    if (value && !options.onCommandLine(name)) target = *value;
  };
  take("--jobs", config.jobs, options.request.jobs);
  take("--service-jobs", config.serviceJobs, options.request.serviceJobs);
  take("--max-page", config.maxPage, options.maxPageMiB);
  take("--pace", config.pace, options.paceMilliseconds);
  take("--retries", config.retries, options.request.retry.retries);
  take("--timeout", config.timeout, options.timeoutSeconds);
  take("--order", config.order, options.order);
  take("--user-agent", config.userAgent, options.request.retry.userAgent);
  take("--http-only", config.httpOnly, options.request.httpOnly);
  take("--fail-on", config.failOn, options.failOn);
  if (config.ledger && !options.onCommandLine("--ledger")) options.ledgerFile = config.ledger->string();
  if (config.farm && !options.onCommandLine("--farm")) options.request.rules.farmLimit = *config.farm;
  options.request.ignoredHosts.insert(options.request.ignoredHosts.end(), config.ignore.begin(), config.ignore.end());
  if (config.lang && !options.onCommandLine("--lang")) chooseLanguage(*languageNamed(*config.lang));
}

// The settings file of --config, else the default one when it exists.
// Returns false, having said why, when it cannot be used.
bool loadConfig(AuditOptions& options) {
  std::optional<std::filesystem::path> file;
  if (!options.configFile.empty()) {
    file = options.configFile;
  } else if (const auto fallback = defaultConfigFile(); fallback && std::filesystem::exists(*fallback)) {
    file = fallback;
  }
  if (!file) return true;
  try {
    applyConfig(readAuditConfig(*file), options);
    return true;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return false;
  }
}

// The sites of the command line and of --batch, each reduced to its
// domain; false after saying why when one cannot be read.
bool readSites(const AuditOptions& options, std::vector<std::string>& domains) {
  std::vector<std::string> texts = options.sites;
  if (!options.batchFile.empty()) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.batchFile != "-") {
      file.open(options.batchFile);
      if (!file) {
        std::cerr << "tevrak audit: --batch: cannot read " << options.batchFile << "\n";
        return false;
      }
      in = &file;
    }
    for (std::string& line : readBatchLines(*in)) texts.push_back(std::move(line));
  }
  if (texts.empty()) {
    std::cerr << "tevrak audit: no site to audit (give DOMAIN or --batch FILE)\n";
    return false;
  }
  for (const std::string& text : texts) {
    try {
      const SiteInput site = readSiteInput(text);
      domains.push_back(site.domain);
      if (site.note) std::cerr << "audit: " << *site.note << "\n";
    } catch (const automation::AutomationError& error) {
      std::cerr << "tevrak audit: " << error.description() << "\n";
      return false;
    }
  }
  return true;
}

// The ledger of --ledger or the settings file; false after saying why it
// cannot be read. The rows it skips are told here and in the reports.
bool loadLedger(const std::string& file, session::SessionRequest& request) {
  try {
    request.ledger = session::readSiteLedger(file);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: --ledger: " << report::terminalSafe(error.description()) << "\n";
    return false;
  }
  request.ledgerSource = std::filesystem::path(file).filename().string();
  for (const audit::LedgerRowError& error : request.ledger->rowErrors) {
    std::cerr << "audit: " << report::terminalSafe(request.ledgerSource) << ": "
              << report::terminalSafe(report::ledgerRowErrorText(error)) << "\n";
  }
  return true;
}

int runAuditCommand(AuditOptions options) {
  if (!loadConfig(options)) return kExitUsage;
  session::SessionRequest request;
  request.settings = options.request;
  if (!readSites(options, request.domains)) return kExitUsage;
  request.settings.domain = request.domains.front();
  // The cap of every fetch of the audit; a TEVRAK_MAX_BODY set for the
  // component is kept unless --max-page is given.
  request.settings.maxPageBytes = std::uint64_t{std::max(options.maxPageMiB, 1u)} << 20;
  const char* componentCap = std::getenv("TEVRAK_MAX_BODY");
  if (componentCap && *componentCap && !options.onCommandLine("--max-page")) request.settings.maxPageBytes.reset();
  if (options.memoryMiB > 0) {
    const unsigned fitting = audit::fetchesWithin(options.memoryMiB, options.maxPageMiB);
    if (fitting < request.settings.jobs) {
      std::cerr << "audit: " << fitting << " page fetches at once, to stay within " << options.memoryMiB << " MiB\n";
      request.settings.jobs = fitting;
    }
  }
  AuditOutputs outputs;
  outputs.format = options.json        ? AuditFormat::Json
                   : options.jsonLines ? AuditFormat::JsonLines
                   : options.csv       ? AuditFormat::Csv
                                       : AuditFormat::Table;
  outputs.batch = request.domains.size() > 1 || !options.batchFile.empty();
  if (!options.htmlFile.empty()) outputs.htmlFile = options.htmlFile;
  outputs.order = options.order == "page" ? RowOrder::Page : RowOrder::Verdict;
  outputs.wide = options.wide;
  if (options.width > 0) outputs.width = options.width;
  if (!useHistory(options.history, request)) return kExitUsage;
  request.notifyUrl = options.notifyUrl;
  request.wantTrend = outputs.htmlFile.has_value();
  try {
    if (!options.failOn.empty()) session::chooseFailOn(options.failOn, request);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return kExitUsage;
  }
  if (!options.ledgerFile.empty() && !loadLedger(options.ledgerFile, request)) return kExitUsage;
  request.settings.pace = std::chrono::milliseconds(options.paceMilliseconds);
  if (options.timeoutSeconds > 0) {
    request.settings.longestTimeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(options.timeoutSeconds * 1000));
  }
  request.place = options.place;
  request.place.redisWait = std::chrono::seconds(options.redisWaitSeconds);
  return runAuditWithOutputs(request, outputs);
}

}  // namespace

std::string verdictLegend() {
  std::string text = std::string(tr("Verdicts, worst first (JSON and CSV give the name in brackets):")) + "\n";
  const VerdictRules rules;
  for (Verdict verdict : kVerdicts) {
    text += "  " + verdictLabel(verdict) + " (" + verdictName(verdict) + "): " + verdictMeaning(verdict, rules) + "\n";
  }
  text += std::string("  ") + tr("In the Snapshot column, \"none\" means Baidu has no snapshot of the site.") + "\n";
  return text;
}

CommandRunner addAuditCommand(CLI::App& app) {
  auto options = std::make_shared<AuditOptions>();
  CLI::App* audit = app.add_subcommand("audit", tr("Audit every friend link of a site"));
  audit->footer(
      std::string(tr("Lists the partner links of http://DOMAIN with getLinks, then checks each partner with five\n"
                     "calls side by side on worker pages: one fetch of the partner page (status, time, whether it\n"
                     "holds DOMAIN as wl judges it, nofollow, outbound links), and baidu, kz, guge and pr for its\n"
                     "host. Many sites share one run: a partner page is fetched, and a host looked up, once.\n"
                     "Progress goes to stderr; Ctrl-C stops after the calls in hand and prints what is done.\n")) +
      "\n" + verdictLegend() + "\n" +
      tr("Exit status: 0 when no partner needs attention, 3 when one does (--fail-on chooses the\n"
         "verdicts that count), 1 when a home page or getLinks fails, 2 for usage and set-up\n"
         "errors, 130 after Ctrl-C.\n"
         "Example: tevrak audit example.com --html audit.html"));
  audit->add_option("DOMAIN", options->sites,
                    tr("The sites: example.com, http://example.com/ or any address on it; each reduced to the domain"));
  audit
      ->add_option("--batch", options->batchFile,
                   tr("Also audit the sites listed in FILE, one a line (# starts a comment; - reads standard input)"))
      ->type_name("FILE");
  audit->add_option("-j,--jobs", options->request.jobs, tr("Partner pages fetched at the same time"))
      ->check(CLI::Range(1u, kMaxJobs))
      ->capture_default_str();
  audit
      ->add_option("--service-jobs", options->request.serviceJobs,
                   tr("Queries in flight to each search service (Baidu, Google, the PR service)"))
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  CLI::Option* json = audit->add_flag("--json", options->json, tr("Print one JSON document with every field"));
  CLI::Option* jsonLines = audit->add_flag("--jsonl", options->jsonLines,
                                           tr("Print each partner's row as one JSON line as soon as it is complete"));
  jsonLines->excludes(json);
  audit->add_flag("--csv", options->csv, tr("Print CSV (with a UTF-8 byte-order mark)"))
      ->excludes(json)
      ->excludes(jsonLines);
  audit->add_option("--html", options->htmlFile,
                    tr("Also write a self-contained HTML report to FILE (for many sites: a folder with a report "
                       "per site and index.html)"));
  audit->add_option("--max-page", options->maxPageMiB, tr("MiB: a larger partner page fails as oversize"))
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  audit
      ->add_option("--memory", options->memoryMiB,
                   tr("MiB: fewer page fetches at once, so that their pages fit (each may take twice --max-page)"))
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  audit
      ->add_option("--ignore", options->request.ignoredHosts,
                   tr("Do not check this host or its subdomains (repeatable)"))
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit
      ->add_option("--pace", options->paceMilliseconds,
                   tr("Milliseconds between two queries to one search service, over all workers (0: no pause)"))
      ->check(CLI::Range(0u, 60000u))
      ->capture_default_str();
  audit
      ->add_option("--order", options->order,
                   tr("verdict: rows that need attention first; page: the home page's order"))
      ->check(CLI::IsMember({"verdict", "page"}))
      ->capture_default_str();
  audit->add_flag("--wide", options->wide, tr("Print every cell whole, each row on one line"));
  audit->add_option("--width", options->width, tr("Fit the table to this many columns (default: the terminal's)"))
      ->check(CLI::Range(std::size_t{20}, std::size_t{1000}));
  addHistoryOptions(*audit, options->history);
  audit
      ->add_option("--fail-on", options->failOn,
                   tr("Verdicts, ledger findings (we-dropped, anchor-changed, not-on-agreed-page, not-in-ledger) and "
                      "changes since the last audit (lost, nofollow, failed, gone, ...) that make the exit status 3, "
                      "by name, separated by commas, or none (default: every verdict but ok, every ledger finding)"))
      ->type_name("LIST")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit
      ->add_option("--notify", options->notifyUrl,
                   tr("POST the changes since the last audit, when there are any, as JSON to this web hook"))
      ->type_name("URL");
  audit->add_option("--farm", options->request.rules.farmLimit, tr("More outbound links than this make a link farm"))
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}))
      ->capture_default_str();
  audit
      ->add_option("--retries", options->request.retry.retries,
                   tr("Fetches again after a reset, a connect time-out, 429 or 503"))
      ->check(CLI::Range(0u, 5u))
      ->capture_default_str();
  audit
      ->add_option("--timeout", options->timeoutSeconds,
                   tr("Seconds for the longest phase of each fetch (receive), the other phases scaled with it "
                      "(default: the methods' own, 15 or 20 s)"))
      ->check(CLI::Range(0.1, 600.0));
  audit->add_flag("--http-only", options->request.httpOnly,
                  tr("Check getLinks' list alone, without the home page's https:// links"));
  audit->add_option("--user-agent", options->request.retry.userAgent,
                    tr("The User-Agent of the partner fetches, for sites that refuse other clients"));
  audit
      ->add_option("--redis", options->place.redisUrl,
                   tr("Give the partners' calls to the workers of this\nRedis: redis://[:PASSWORD@]HOST[:PORT][/DB]\n"
                      "(TEVRAK_REDIS keeps the password off the command\nline); --jobs then has no meaning"))
      ->type_name("URL")
      ->envname("TEVRAK_REDIS");
  audit
      ->add_option("--redis-wait", options->redisWaitSeconds,
                   tr("Seconds to wait for Redis when it goes away\nbefore giving up"))
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  audit->add_flag("--pace-per-worker", options->place.pacePerWorker,
                  tr("With --redis: each worker keeps --pace on its\nown (workers on separate addresses)"));
  audit
      ->add_option("--ledger", options->ledgerFile,
                   tr("The exchange ledger (CSV as a spreadsheet saves it, or TOML): each partner's agreed anchor "
                      "texts, page, date and contact, checked against the audit"))
      ->type_name("FILE");
  audit->add_option("--config", options->configFile,
                    tr("The settings file (default: ~/.config/tevrak/config.toml when it exists)"));
  for (CLI::Option* option : audit->get_options()) {
    for (const std::string& name : option->get_lnames()) options->given["--" + name] = option;
  }
  CLI::App* root = &app;
  return [options, root]() -> int {
    options->given["--lang"] = root->get_option("--lang");
    return runAuditCommand(*options);
  };
}

}  // namespace tevrak::tools
