// tevrak audit DOMAIN: every friend link of a site, checked.
#include <filesystem>
#include <iostream>
#include <map>

#include "audit/partner_verdict.h"
#include "audit/report/audit_cells.h"
#include "audit/report/report_language.h"
#include "automation/automation_error.h"
#include "tools/audit_config.h"
#include "tools/audit_session.h"
#include "tools/commands.h"
#include "tools/site_input.h"

namespace tevrak::tools {

using audit::AuditRequest;
using audit::kDefaultJobs;
using audit::kMaxJobs;
using audit::kVerdicts;
using audit::Verdict;
using audit::VerdictRules;
using audit::verdictName;
using audit::verdictNamed;
using audit::report::chooseLanguage;
using audit::report::languageNamed;
using audit::report::RowOrder;
using audit::report::tr;
using audit::report::verdictLabel;
using audit::report::verdictMeaning;

namespace {

struct AuditOptions {
  AuditRequest request;
  std::string site;
  bool json = false;
  bool csv = false;
  std::string htmlFile;
  unsigned paceMilliseconds = 0;
  std::string order = "verdict";
  bool wide = false;
  std::size_t width = 0;
  std::vector<std::string> failOn;
  double timeoutSeconds = 0;
  std::string configFile;
  HistoryOptions history;
  std::string notifyUrl;
  TaskPlace place;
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
  take("--pace", config.pace, options.paceMilliseconds);
  take("--retries", config.retries, options.request.retry.retries);
  take("--timeout", config.timeout, options.timeoutSeconds);
  take("--order", config.order, options.order);
  take("--user-agent", config.userAgent, options.request.retry.userAgent);
  take("--http-only", config.httpOnly, options.request.httpOnly);
  take("--fail-on", config.failOn, options.failOn);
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

// "none", or verdict and change names separated by commas (the option may
// also be repeated). A name may be both ("failed", "nofollow"): each goes
// to both, and only a name that is neither is refused; false after saying
// which.
bool readFailOn(const std::vector<std::string>& items, AuditOutputs& outputs) {
  std::vector<std::string> names;
  for (const std::string& item : items) {
    for (std::string& name : history::ChangeFilter::namesOf(item)) names.push_back(std::move(name));
  }
  std::vector<Verdict> verdicts;
  for (const std::string& name : names) {
    if (name == "none") continue;
    const auto verdict = verdictNamed(name);
    if (verdict) verdicts.push_back(*verdict);
    if (!verdict && !history::ChangeFilter::isChangeName(name)) {
      std::cerr << "tevrak audit: --fail-on: no verdict or change is called " << name << " (the changes are "
                << history::changeNamesList() << ")\n";
      return false;
    }
  }
  outputs.failOn = std::move(verdicts);
  outputs.failOnChanges = history::ChangeFilter::of(names);
  return true;
}

int runAuditCommand(AuditOptions options) {
  if (!loadConfig(options)) return kExitUsage;
  AuditRequest request = options.request;
  try {
    const SiteInput site = readSiteInput(options.site);
    request.domain = site.domain;
    if (site.note) std::cerr << "audit: " << *site.note << "\n";
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return kExitUsage;
  }
  AuditOutputs outputs;
  outputs.format = options.json ? AuditFormat::Json : options.csv ? AuditFormat::Csv : AuditFormat::Table;
  if (!options.htmlFile.empty()) outputs.htmlFile = options.htmlFile;
  outputs.order = options.order == "page" ? RowOrder::Page : RowOrder::Verdict;
  outputs.wide = options.wide;
  if (options.width > 0) outputs.width = options.width;
  outputs.history = options.history;
  outputs.notifyUrl = options.notifyUrl;
  if (!options.failOn.empty() && !readFailOn(options.failOn, outputs)) return kExitUsage;
  request.pace = std::chrono::milliseconds(options.paceMilliseconds);
  if (options.timeoutSeconds > 0) {
    request.longestTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(options.timeoutSeconds * 1000));
  }
  options.place.redisWait = std::chrono::seconds(options.redisWaitSeconds);
  return runAuditSession(request, outputs, options.place);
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
      std::string(tr(
          "Lists the partner links of http://DOMAIN with getLinks, then checks each partner at once\n"
          "on several worker pages: one fetch of the partner page (status, time, whether it holds\n"
          "DOMAIN as wl judges it, nofollow, outbound links), and baidu, kz, guge and pr for its host.\n"
          "Progress goes to stderr; Ctrl-C stops after the partners in hand and prints what is done.\n")) +
      "\n" + verdictLegend() + "\n" +
      tr("Exit status: 0 when no partner needs attention, 3 when one does (--fail-on chooses the\n"
         "verdicts that count), 1 when the home page or getLinks fails, 2 for usage and set-up\n"
         "errors, 130 after Ctrl-C.\n"
         "Example: tevrak audit example.com --html audit.html"));
  audit->add_option("DOMAIN", options->site,
                    tr("The site: example.com, http://example.com/ or any address on it; reduced to the domain"))
      ->required();
  audit->add_option("-j,--jobs", options->request.jobs, tr("Partners checked at the same time"))
      ->check(CLI::Range(1u, kMaxJobs))
      ->capture_default_str();
  CLI::Option* json = audit->add_flag("--json", options->json, tr("Print one JSON document with every field"));
  audit->add_flag("--csv", options->csv, tr("Print CSV (with a UTF-8 byte-order mark)"))->excludes(json);
  audit->add_option("--html", options->htmlFile, tr("Also write a self-contained HTML report to FILE"));
  audit->add_option("--ignore", options->request.ignoredHosts, tr("Do not check this host or its subdomains (repeatable)"))
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit->add_option("--pace", options->paceMilliseconds,
                    tr("Milliseconds between two queries to one search service, over all workers (0: no pause)"))
      ->check(CLI::Range(0u, 60000u))
      ->capture_default_str();
  audit->add_option("--order", options->order,
                    tr("verdict: rows that need attention first; page: the home page's order"))
      ->check(CLI::IsMember({"verdict", "page"}))
      ->capture_default_str();
  audit->add_flag("--wide", options->wide, tr("Print every cell whole, each row on one line"));
  audit->add_option("--width", options->width, tr("Fit the table to this many columns (default: the terminal's)"))
      ->check(CLI::Range(std::size_t{20}, std::size_t{1000}));
  addHistoryOptions(*audit, options->history);
  audit->add_option("--fail-on", options->failOn,
                    tr("Verdicts and changes since the last audit (lost, nofollow, failed, gone, ...) that make "
                       "the exit status 3, by name, separated by commas, or none (default: every verdict but ok)"))
      ->type_name("LIST")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit->add_option("--notify", options->notifyUrl,
                    tr("POST the changes since the last audit, when there are any, as JSON to this web hook"))
      ->type_name("URL");
  audit->add_option("--farm", options->request.rules.farmLimit,
                    tr("More outbound links than this make a link farm"))
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}))
      ->capture_default_str();
  audit->add_option("--retries", options->request.retry.retries,
                    tr("Fetches again after a reset, a connect time-out, 429 or 503"))
      ->check(CLI::Range(0u, 5u))
      ->capture_default_str();
  audit->add_option("--timeout", options->timeoutSeconds,
                    tr("Seconds for the longest phase of each fetch (receive), the other phases scaled with it "
                       "(default: the methods' own, 15 or 20 s)"))
      ->check(CLI::Range(0.1, 600.0));
  audit->add_flag("--http-only", options->request.httpOnly,
                  tr("Check getLinks' list alone, without the home page's https:// links"));
  audit->add_option("--user-agent", options->request.retry.userAgent,
                    tr("The User-Agent of the partner fetches, for sites that refuse other clients"));
  audit->add_option("--redis", options->place.redisUrl,
                    tr("Give the partners' calls to the workers of this Redis (redis://[:PASSWORD@]HOST[:PORT][/DB]; "
                       "TEVRAK_REDIS keeps the password off the command line); --jobs then has no meaning"))
      ->type_name("URL")
      ->envname("TEVRAK_REDIS");
  audit->add_option("--redis-wait", options->redisWaitSeconds,
                    tr("Seconds to wait for Redis when it goes away before giving up"))
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  audit->add_flag("--pace-per-worker", options->place.pacePerWorker,
                  tr("With --redis: each worker keeps --pace on its own (workers on separate addresses)"));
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
