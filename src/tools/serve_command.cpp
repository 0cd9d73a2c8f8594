// tevrak serve: the web server for script pages, on this machine's
// loopback address unless told otherwise.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "automation/mutex.h"
#include "distributed/redis_application_values.h"
#include "distributed/redis_url.h"
#include "history/history_location.h"
#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "report/display_width.h"
#include "report/report_dates.h"
#include "report/report_language.h"
#include "session/audit_config.h"
#include "session/audit_session.h"
#include "tools/bundled_data.h"
#include "tools/commands.h"
#include "tools/demo_folder.h"
#include "tools/process_environment.h"
#include "tools/schedule_config.h"
#include "web/audit_routes.h"
#include "web/dashboard_routes.h"
#include "web/scheduled_audits.h"
#include "web/shutdown_signals.h"
#include "web/web_server.h"

namespace tevrak::tools {

using report::tr;

using localweb::kBaiduStandIn;
using localweb::kGoogleStandIn;
using localweb::kPrCodeStandIn;
using localweb::kSampleHome;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;

namespace {

struct ServeCommandOptions {
  std::string listen = "127.0.0.1:8080";
  unsigned jobs = 16;
  std::string pages;  // empty for the bundled script pages
  double scriptTimeout = 60;
  bool demo = false;
  std::string sampleWeb;  // the folder of --demo's web; empty for the bundled one
  std::size_t maxAudits = web::kDefaultMaxAudits;
  std::string databaseFile;  // empty for the default history
  std::string token;
  bool allowPrivate = false;
  unsigned rate = 600;
  std::vector<std::string> hostNames;
  std::optional<std::size_t> connectionsPerClient;
  std::string store = "local";
  std::string application = "default";
  unsigned redisWaitSeconds = 60;
  std::vector<std::string> schedule;  // SITE,EVERY[,AT]
  std::string notifyUrl;
  std::string configFile;
  std::vector<std::string> ledgers;  // SITE=FILE
};

// The schedule: the settings file's, then --schedule's (a site given in
// both takes the command line's). Throws AutomationError.
std::vector<web::ScheduleEntry> scheduleOf(const ServeCommandOptions& options) {
  std::vector<web::ScheduleEntry> entries;
  std::optional<std::filesystem::path> file;
  if (!options.configFile.empty()) {
    file = options.configFile;
  } else if (const auto fallback = session::defaultConfigFile(); fallback && std::filesystem::exists(*fallback)) {
    file = fallback;
  }
  if (file) entries = readScheduleConfig(*file);
  for (const std::string& text : options.schedule) entries.push_back(web::parseScheduleEntry(text));
  return web::distinctSites(std::move(entries));
}

// The application values: this process's own, or a Redis hash that other
// servers share. Throws AutomationError for an address that cannot be used.
std::shared_ptr<host::ApplicationValues> applicationValues(const ServeCommandOptions& options) {
  if (options.store == "local") return nullptr;
  distributed::ConnectionOptions connection;
  connection.url = distributed::parseRedisUrl(options.store);
  connection.wait = std::chrono::seconds(options.redisWaitSeconds);
  connection.log = [](const std::string& text) { std::cerr << text << "\n"; };
  std::cerr << "serve: the application values of " << options.application << " are kept in "
            << connection.url.redacted() << "\n";
  return std::make_shared<distributed::RedisApplicationValues>(std::move(connection), options.application);
}

// --db; else for a demo, a history of its own run in demoFolder (the
// sample web's audits are not the user's); else the history that `tevrak
// audit` uses; nullopt (nothing recorded) where there is none.
std::optional<std::filesystem::path> historyFileOf(const ServeCommandOptions& options,
                                                   const std::optional<DemoFolder>& demoFolder) {
  if (!options.databaseFile.empty()) return std::filesystem::path(options.databaseFile);
  if (demoFolder) {
    if (demoFolder->path().empty()) return std::nullopt;
    return demoFolder->path() / "history.sqlite";
  }
  return history::defaultHistoryFile();
}

int runServe(const ServeCommandOptions& options) {
  web::ServeOptions serve;
  try {
    serve.listen = web::parseListenAddress(options.listen);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  serve.jobs = options.jobs;
  const std::filesystem::path pages =
      options.pages.empty() ? bundledData("samplepages") : std::filesystem::path(options.pages);
  serve.pages = pages;
  serve.linkImages = bundledData("linkimg");
  serve.scriptTimeout = std::chrono::milliseconds(std::llround(options.scriptTimeout * 1000));
  serve.token = options.token;
  if (serve.token.empty()) {
    if (const char* token = std::getenv("TEVRAK_SERVE_TOKEN")) serve.token = token;
  }
  serve.allowPrivate = options.allowPrivate;
  serve.ratePerMinute = options.rate;
  serve.connectionsPerClient = options.connectionsPerClient;
  try {
    for (const std::string& name : options.hostNames) serve.hostNames.push_back(web::checkedHostName(name));
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: --host: " << error.description() << "\n";
    return kExitUsage;
  }

  // The signal's thread stops the server once it is there; a signal that
  // comes before then keeps it from starting.
  std::optional<web::WebServer> server;
  automation::Mutex serverMutex;
  web::WebServer* running = nullptr;
  bool stopRequested = false;
  // Before any thread starts, so that no worker takes the signals.
  web::ShutdownSignals signals([&] {
    automation::MutexLock guard(serverMutex);
    stopRequested = true;
    if (running) running->stop();
  });
  std::optional<SampleWebServer> sampleWeb;
  std::optional<web::AuditRoutes> auditRoutes;
  std::optional<web::ScheduledAudits> scheduledAudits;
  std::optional<web::DashboardRoutes> dashboardRoutes;
  web::AuditRouteOptions audits;
  audits.pageFolder = bundledData("webpage");
  // Each audit holds a request worker for as long as it streams: leave one
  // for the page, the API and the 503 answers.
  audits.maxAudits = std::max<std::size_t>(1, std::min<std::size_t>(options.maxAudits, options.jobs - 1));
  if (audits.maxAudits < options.maxAudits) {
    std::cerr << "serve: " << audits.maxAudits << " audits at once, since each holds one of the " << options.jobs
              << " request workers (--jobs)\n";
  }
  std::optional<DemoFolder> demoFolder;
  if (options.demo && options.databaseFile.empty()) demoFolder.emplace();
  audits.historyFile = historyFileOf(options, demoFolder);
  audits.notifyUrl = options.notifyUrl;
  std::shared_ptr<host::ApplicationValues> values;
  try {
    for (const std::string& choice : options.ledgers) {
      auto [site, file] = session::readSiteLedgerChoice(choice);
      // Read once now, so that a file that cannot be read stops the server.
      const ledger::Ledger ledger = session::readSiteLedger(file);
      std::cerr << "serve: " << site << " is checked against " << report::terminalSafe(file.string()) << " ("
                << ledger.agreements.size() << " agreements, " << ledger.rowErrors.size() << " rows skipped)\n";
      audits.ledgers[site] = std::move(file);
    }
    const std::vector<web::ScheduleEntry> schedule = scheduleOf(options);
    values = applicationValues(options);
    if (options.demo) {
      sampleWeb.emplace(SampleWebRoutes::load(
          (options.sampleWeb.empty() ? bundledData("sampleweb") : std::filesystem::path(options.sampleWeb)) /
          "routes.txt"));
      // For this process only, before any request is made.
      setForThisProcess(localweb::sampleWebEnvironment(*sampleWeb));
      setForThisProcess(localweb::serviceHostsEnvironment(kBaiduStandIn, kGoogleStandIn, kPrCodeStandIn));
    }
    server.emplace(serve);
    if (values) server->application().application()->useValues(values);
    auditRoutes.emplace(*server, audits);
    if (!schedule.empty()) {
      scheduledAudits.emplace(*server, auditRoutes->slots(), auditRoutes->runningSites(),
                              web::ScheduledAuditOptions{schedule, audits.historyFile, options.notifyUrl, audits.ledgers});
      for (const web::ScheduledSite& site : scheduledAudits->sites()) {
        std::cerr << "serve: " << site.site << " is audited every " << site.every.count() << " s, next at "
                  << report::dateTimeOf(site.nextRun) << "\n";
      }
    }
    dashboardRoutes.emplace(*server,
                            web::DashboardOptions{audits.historyFile, scheduledAudits ? &*scheduledAudits : nullptr,
                                                  &auditRoutes->runningSites()});
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  std::cerr << "serve: the audit page at " << server->origin() << "/audit, the sites of the history at "
            << server->origin() << "/ and the pages of " << pages.string() << " at " << server->origin() << "/pages/\n";
  if (audits.historyFile) {
    std::cerr << "serve: audits are recorded in " << audits.historyFile->string() << "\n";
  } else {
    std::cerr << "serve: no HOME, XDG_DATA_HOME or TEVRAK_HISTORY, and no --db: audits are not recorded\n";
  }
  if (!server->onLoopback()) {
    std::cerr << "serve: every request needs the token; the pages' requests "
              << (web::keepsToPublicAddresses(serve) ? "keep to public addresses" : "may reach private addresses")
              << "\n";
  }
  if (sampleWeb) {
    std::cerr << "serve: the bundled sample web answers every request of the pages; audit " << kSampleHome << " at "
              << server->origin() << "/audit or try " << server->origin() << "/links.page?domain=" << kSampleHome
              << "\n";
  }
  {
    automation::MutexLock guard(serverMutex);
    if (!stopRequested) running = &*server;
  }
  if (running) server->run();
  {
    automation::MutexLock guard(serverMutex);
    running = nullptr;
  }
  std::cerr << "serve: stopped\n";
  return kExitSuccess;
}

}  // namespace

CommandRunner addServeCommand(CLI::App& app) {
  auto options = std::make_shared<ServeCommandOptions>();
  CLI::App* serve = app.add_subcommand("serve", tr("Serve the audit page, its API and script pages over HTTP"));
  serve->footer(
      "At / the sites of the history: each one's latest audit, verdicts, followed links\n"
      "back, what changed and its next scheduled audit; /site/DOMAIN its charts and audits.\n"
      "At /audit the audit page: type a domain and watch its partners come in. The API:\n"
      "GET /api/audit?domain=D (Server-Sent Events), /api/audits/ID[.json|.csv],\n"
      "/api/history?domain=D. The script pages are listed at /pages/.\n"
      "Files ending in .page are script pages: text with <% code %> and <%= expr %>\n"
      "in JavaScript, with the host's objects Server, Request, Response, Application\n"
      "and Session; Server.CreateObject(\"TevrakExt.friendLink\") gives the component.\n"
      "Other files of the folder are served as they are. Beyond loopback, error\n"
      "details go to the log only, every request needs the token (the header\n"
      "'Authorization: Bearer TOKEN', or ?token=TOKEN once in a browser, which sets\n"
      "a cookie), and the pages' requests are refused loopback, private, link-local\n"
      "and other non-public addresses unless --allow-private. The audit page is at\n"
      "/audit, the script pages at /pages/. The API: GET /api/audit?domain=D (events),\n"
      "GET /api/audits/ID[.json|.csv], GET /api/history?domain=D,\n"
      "POST /api/call {\"method\",\"args\"}, POST /api/page (tevrak page's document),\n"
      "GET /healthz. Ctrl-C (or SIGTERM) stops the server once the requests in hand\n"
      "are answered and running audits have finished the partners in hand.");
  serve->add_option("--listen", options->listen, "ADDR:PORT to listen on ([ADDR]:PORT for IPv6)")
      ->capture_default_str();
  serve->add_option("-j,--jobs", options->jobs, "Requests answered at once")
      ->check(CLI::Range(1u, 256u))
      ->capture_default_str();
  serve->add_option("--pages", options->pages, "The folder of script pages (default: the bundled ones)");
  serve->add_option("--script-timeout", options->scriptTimeout, "Seconds a page's script may run")
      ->check(CLI::Range(0.001, 86400.0))
      ->capture_default_str();
  CLI::Option* demo = serve->add_flag("--demo", options->demo, "Use the bundled sample web as the HTTP proxy");
  serve->add_option("--sampleweb", options->sampleWeb, "With --demo: the sample web's folder (holding routes.txt)")
      ->needs(demo)
      ->type_name("DIR");
  serve
      ->add_option("--store", options->store,
                   "Where the Application values live: local, or\nredis://[:PASSWORD@]HOST[:PORT][/DB] to share them\n"
                   "with the other servers of the same --application")
      ->type_name("local|URL")
      ->capture_default_str();
  serve->add_option("--application", options->application, "The web application whose values --store keeps")
      ->capture_default_str();
  serve
      ->add_option("--redis-wait", options->redisWaitSeconds,
                   "Seconds to wait for Redis when it goes away\nbefore a page's get or put fails")
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  serve->add_option("--max-audits", options->maxAudits, "Audits at once over all clients (503 beyond)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{64}))
      ->capture_default_str();
  serve->add_option("--db", options->databaseFile, "The audit history (default: the one of tevrak audit)")
      ->type_name("FILE");
  serve->add_option("--token", options->token, "Token for every request (or TEVRAK_SERVE_TOKEN)");
  serve->add_flag("--allow-private", options->allowPrivate, "Let requests reach private addresses");
  serve
      ->add_option("--schedule", options->schedule,
                   "Audit SITE every EVERY (90s, 15m, 24h, 7d), from AT (HH:MM,\nlocal time) when given; repeatable. "
                   "The settings file's\n[[schedule]] tables (site, every, at) add to them")
      ->type_name("SITE,EVERY[,AT]");
  serve
      ->add_option("--ledger", options->ledgers,
                   "Check this site's audits on the page against its exchange\nledger (repeat for each site)")
      ->type_name("SITE=FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  serve
      ->add_option("--notify", options->notifyUrl,
                   "POST the changes an audit finds (scheduled, or asked\nfor on the page) to this web hook")
      ->type_name("URL");
  serve
      ->add_option(
          "--config", options->configFile,
          "The settings file whose [[schedule]] tables to read\n(default: ~/.config/tevrak/config.toml when it exists)")
      ->type_name("FILE");
  serve->add_option("--rate", options->rate, "Requests a minute per client (0: none)")
      ->check(CLI::Range(0u, 1000000u))
      ->capture_default_str();
  serve
      ->add_option("--host", options->hostNames,
                   "A name the server is reached by, beyond\nlocalhost and its addresses (repeatable)")
      ->type_name("NAME")
      ->take_all()
      ->allow_extra_args(false);
  serve
      ->add_option(
          "--connections-per-client", options->connectionsPerClient,
          "Connections open at once from one client address\n(0: none; default 64 beyond loopback, none on it)")
      ->check(CLI::Range(std::size_t{0}, std::size_t{100000}));
  return [options]() -> int { return runServe(*options); };
}

}  // namespace tevrak::tools
