// tevrak audit DOMAIN: every friend link of a site, checked.
#include <filesystem>
#include <iostream>
#include <map>

#include "audit/audit_request.h"
#include "automation/automation_error.h"
#include "console/audit_outputs.h"
#include "console/ledger_input.h"
#include "report/audit_cells.h"
#include "report/display_width.h"
#include "report/ledger_cells.h"
#include "report/report_language.h"
#include "report/verdict_legend.h"
#include "session/audit_config.h"
#include "session/audit_options.h"
#include "session/batch_input.h"
#include "session/site_input.h"
#include "tools/commands.h"
#include "tools/history_options.h"

namespace tevrak::tools {

using audit::kMaxJobs;
using console::AuditOutputs;
using console::runAuditWithOutputs;
using report::chooseLanguage;
using report::RowOrder;
using report::tr;
using session::readAuditConfig;
using session::readSiteInput;
using session::SiteInput;

namespace {

// What the command line gives, beside the audit's own options.
struct AuditCommandOptions {
  // The part that the settings file is merged into; its set named given records which options the
  // user supplied.
  session::AuditOptions audit;
  std::vector<std::string> sites;
  std::string batchFile;
  bool json = false;
  bool jsonLines = false;
  bool csv = false;
  std::string htmlFile;
  bool wide = false;
  // 0 means that no width was given; --width accepts only 20 to 1000, so 0 cannot come from the
  // command line.
  std::size_t width = 0;
  std::string configFile;
  HistoryOptions history;
  std::string notifyUrl;
  unsigned redisWaitSeconds = 60;
  // The options, to tell those given on the command line from defaults.
  std::map<std::string, CLI::Option*> options;
};

// The settings file of --config, else the default one when it exists,
// under the options given. Returns false, having said why, when it cannot
// be used.
bool loadConfig(AuditCommandOptions& options) {
  // This must run before the merge, which receives the set of given names along with the options.
  // CLI11 also counts a value taken from an option's environment variable, so --redis read from
  // TEVRAK_REDIS is recorded as given.
  for (const auto& [name, option] : options.options) {
    if (option && option->count() > 0) options.audit.given.insert(name);
  }
  const std::optional<std::filesystem::path> file = session::chosenConfigFile(options.configFile);
  // Having no settings file is not an error: the command line and the defaults then stand alone.
  if (!file) return true;
  try {
    session::mergeAuditConfig(readAuditConfig(*file), options.audit);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return false;
  }
  // Comes after the merge, so that a language from the settings file can take effect. The help
  // texts were translated when the options were added, so this reaches only what is printed from
  // here on.
  if (options.audit.language) chooseLanguage(*options.audit.language);
  return true;
}

// The sites of the command line and of --batch, each reduced to its
// domain; false after saying why when one cannot be read.
bool readSites(const AuditCommandOptions& options, std::vector<std::string>& domains) {
  // Domains are appended in the order in which siteTextsOf gives the texts. The first unreadable
  // one ends the loop and leaves the earlier domains in the vector, so the caller must not use it
  // after false.
  try {
    for (const std::string& text : session::siteTextsOf(options.sites, options.batchFile)) {
      const SiteInput site = readSiteInput(text);
      domains.push_back(site.domain);
      // Notes go to standard error, which keeps standard output to the report alone when it is
      // piped as JSON or CSV.
      if (site.note) std::cerr << "audit: " << *site.note << "\n";
    }
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return false;
  }
  return true;
}

// Takes its own copy of the options, because loadConfig writes the merged settings into them. The
// steps depend on each other: settings first, then the sites, then the session request built from
// both, and last what is added to that request. Each failure on the way ends with the usage exit
// code before the audit starts.
int runAuditCommand(AuditCommandOptions options) {
  if (!loadConfig(options)) return kExitUsage;
  std::vector<std::string> domains;
  if (!readSites(options, domains)) return kExitUsage;
  // The command line fills a plain number of seconds; it has to become a duration before
  // sessionRequestOf reads options.audit below.
  options.audit.place.redisWait = std::chrono::seconds(options.redisWaitSeconds);
  session::SessionRequest request;
  std::vector<std::string> notes;
  try {
    // The domains are moved away here, so the code below counts request.domains instead. The
    // assignment replaces the whole request, which is why history, notify address and ledger are
    // put into it only afterwards.
    request = session::sessionRequestOf(options.audit, std::move(domains), notes);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak audit: " << error.description() << "\n";
    return kExitUsage;
  }
  for (const std::string& note : notes) std::cerr << note << "\n";
  AuditOutputs outputs;
  outputs.format = console::auditFormatOf(options.json, options.jsonLines, options.csv);
  // A batch file makes a batch even when it lists a single site: one DOMAIN gives false, two give
  // true, and --batch with one line gives true. The shape of the output thus does not change with
  // the length of the list.
  outputs.batch = request.domains.size() > 1 || !options.batchFile.empty();
  if (!options.htmlFile.empty()) outputs.htmlFile = options.htmlFile;
  // Any value other than "page" means the verdict order. The check on --order covers only what the
  // command line parser sees.
  outputs.order = options.audit.order == "page" ? RowOrder::Page : RowOrder::Verdict;
  outputs.wide = options.wide;
  // With 0 the width in outputs is left as it was constructed.
  if (options.width > 0) outputs.width = options.width;
  if (!useHistory(options.history, request)) return kExitUsage;
  request.notifyUrl = options.notifyUrl;
  if (!options.audit.ledgerFile.empty() && !console::loadLedger("audit", options.audit.ledgerFile, request))
    return kExitUsage;
  return runAuditWithOutputs(std::move(request), outputs);
}

}  // namespace

// CLI11 keeps references to the fields of the options struct and writes to them while parsing,
// long after this function has returned. The returned runner holds the shared pointer that keeps
// the struct alive, so the caller must keep the runner until parsing is over, even if the command
// is not the one chosen.
CommandRunner addAuditCommand(CLI::App& app) {
  auto options = std::make_shared<AuditCommandOptions>();
  CLI::App* audit = app.add_subcommand("audit", tr("Audit every friend link of a site"));
  // The tr calls here and below run while the command is being added, before this command line is
  // parsed, so the help appears in the language chosen by then.
  audit->footer(
      std::string(tr("Lists the partner links of http://DOMAIN with getLinks, then checks each partner with five\n"
                     "calls side by side on worker pages: one fetch of the partner page (status, time, whether it\n"
                     "holds DOMAIN as wl judges it, nofollow, outbound links), and baidu, kz, guge and pr for its\n"
                     "host. Many sites share one run: a partner page is fetched, and a host looked up, once.\n"
                     "Progress goes to stderr; Ctrl-C stops after the calls in hand and prints what is done.\n")) +
      "\n" + report::verdictLegend() + "\n" +
      tr("Exit status: 0 when no partner needs attention, 3 when one does (--fail-on chooses the\n"
         "verdicts that count), 1 when a home page or getLinks fails, 2 for usage and set-up\n"
         "errors, 130 after Ctrl-C.\n"
         "Example: tevrak audit example.com --html audit.html"));
  // Not marked as required, because --batch alone can supply the sites.
  audit->add_option("DOMAIN", options->sites,
                    tr("The sites: example.com, http://example.com/ or any address on it; each reduced to the domain"));
  audit
      ->add_option("--batch", options->batchFile,
                   tr("Also audit the sites listed in FILE, one a line (# starts a comment; - reads standard input)"))
      ->type_name("FILE");
  // The range check rejects --jobs 0 during parsing. capture_default_str copies the field's
  // present value into the help, so the default is written only once, where the field is declared.
  audit->add_option("-j,--jobs", options->audit.request.jobs, tr("Partner pages fetched at the same time"))
      ->check(CLI::Range(1u, kMaxJobs))
      ->capture_default_str();
  audit
      ->add_option("--service-jobs", options->audit.request.serviceJobs,
                   tr("Queries in flight to each search service (Baidu, Google, the PR service)"))
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  CLI::Option* json = audit->add_flag("--json", options->json, tr("Print one JSON document with every field"));
  CLI::Option* jsonLines = audit->add_flag("--jsonl", options->jsonLines,
                                           tr("Print each partner's row as one JSON line as soon as it is complete"));
  // Together with the two exclusions on --csv, this covers all three pairs of formats, so
  // auditFormatOf receives at most one true flag.
  jsonLines->excludes(json);
  audit->add_flag("--csv", options->csv, tr("Print CSV (with a UTF-8 byte-order mark)"))
      ->excludes(json)
      ->excludes(jsonLines);
  audit->add_option("--html", options->htmlFile,
                    tr("Also write a self-contained HTML report to FILE (for many sites: a folder with a report "
                       "per site and index.html)"));
  audit->add_option("--max-page", options->audit.maxPageMiB, tr("MiB: a larger partner page fails as oversize"))
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  // The upper bound, 2 to the power of 20 MiB, is 1 TiB. No default is captured, so the help shows
  // none.
  audit
      ->add_option("--memory", options->audit.memoryMiB,
                   tr("MiB: fewer page fetches at once, so that their pages fit (each may take twice --max-page)"))
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  // Each use expects one value, and CLI11's default policy would then refuse a second --ignore;
  // TakeAll keeps the values of every repetition.
  audit
      ->add_option("--ignore", options->audit.request.ignoredHosts,
                   tr("Do not check this host or its subdomains (repeatable)"))
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  audit
      ->add_option("--pace", options->audit.paceMilliseconds,
                   tr("Milliseconds between two queries to one search service, over all workers (0: no pause)"))
      ->check(CLI::Range(0u, 60000u))
      ->capture_default_str();
  audit
      ->add_option("--order", options->audit.order,
                   tr("verdict: rows that need attention first; page: the home page's order"))
      ->check(CLI::IsMember({"verdict", "page"}))
      ->capture_default_str();
  audit->add_flag("--wide", options->wide, tr("Print every cell whole, each row on one line"));
  // The default is not captured, since the help would otherwise show 0, which is only the mark for
  // a width not given.
  audit->add_option("--width", options->width, tr("Fit the table to this many columns (default: the terminal's)"))
      ->check(CLI::Range(std::size_t{20}, std::size_t{1000}));
  // These options have to be added before the loop at the end of this function, or loadConfig
  // could not tell whether they were given.
  addHistoryOptions(*audit, options->history);
  // Repeating the option adds to the list, as with --ignore: --fail-on lost --fail-on gone keeps
  // both values, while commas inside one value are left for later code to split.
  audit
      ->add_option("--fail-on", options->audit.failOn,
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
  audit
      ->add_option("--farm", options->audit.request.rules.farmLimit,
                   tr("More outbound links than this make a link farm"))
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}))
      ->capture_default_str();
  audit
      ->add_option("--retries", options->audit.request.retry.retries,
                   tr("Fetches again after a reset, a connect time-out, 429 or 503"))
      ->check(CLI::Range(0u, 5u))
      ->capture_default_str();
  audit
      ->add_option("--timeout", options->audit.timeoutSeconds,
                   tr("Seconds for the longest phase of each fetch (receive), the other phases scaled with it "
                      "(default: the methods' own, 15 or 20 s)"))
      ->check(CLI::Range(0.1, 600.0));
  audit->add_flag("--http-only", options->audit.request.httpOnly,
                  tr("Check getLinks' list alone, without the home page's https:// links"));
  audit->add_option("--user-agent", options->audit.request.retry.userAgent,
                    tr("The User-Agent of the partner fetches, for sites that refuse other clients"));
  // CLI11 reads TEVRAK_REDIS only when --redis is absent from the command line, so the option wins
  // over the variable.
  audit
      ->add_option("--redis", options->audit.place.redisUrl,
                   tr("Give the partners' calls to the workers of this\nRedis: redis://[:PASSWORD@]HOST[:PORT][/DB]\n"
                      "(TEVRAK_REDIS keeps the password off the command\nline); --jobs then has no meaning"))
      ->type_name("URL")
      ->envname("TEVRAK_REDIS");
  audit
      ->add_option("--redis-wait", options->redisWaitSeconds,
                   tr("Seconds to wait for Redis when it goes away\nbefore giving up"))
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  audit->add_flag("--pace-per-worker", options->audit.place.pacePerWorker,
                  tr("With --redis: each worker keeps --pace on its\nown (workers on separate addresses)"));
  audit
      ->add_option("--ledger", options->audit.ledgerFile,
                   tr("The exchange ledger (CSV as a spreadsheet saves it, or TOML): each partner's agreed anchor "
                      "texts, page, date and contact, checked against the audit"))
      ->type_name("FILE");
  audit->add_option("--config", options->configFile,
                    tr("The settings file (default: ~/.config/tevrak/config.toml when it exists)"));
  // Must stay after the last option is added, since it takes only those that exist now. get_lnames
  // gives long names without dashes, so "-j,--jobs" is stored as "--jobs"; the positional DOMAIN
  // has no long name and is left out.
  for (CLI::Option* option : audit->get_options()) {
    for (const std::string& name : option->get_lnames()) options->options["--" + name] = option;
  }
  // A plain pointer is enough as long as the app outlives the runner, which the caller has to
  // ensure.
  CLI::App* root = &app;
  return [options, root]() -> int {
    // --lang belongs to the root command, so the loop above does not see it. Looking it up when
    // the command runs lets the root add it after this function; get_option throws if it was never
    // added.
    options->options["--lang"] = root->get_option("--lang");
    return runAuditCommand(*options);
  };
}

}  // namespace tevrak::tools
