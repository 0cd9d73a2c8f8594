// tevrak serve: the web server for script pages, on this machine's
// loopback address unless told otherwise.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "localweb/process_environment.h"
#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "localweb/sample_web_state.h"
#include "report/display_width.h"
#include "report/report_dates.h"
#include "report/report_language.h"
#include "session/audit_session.h"
#include "session/demo_folder.h"
#include "session/history_choice.h"
#include "tools/bundled_data.h"
#include "tools/commands.h"
#include "web/audit_server.h"
#include "web/stop_on_signals.h"

namespace tevrak::tools {

using report::tr;

using localweb::kSampleHome;
using localweb::SampleWebServer;

namespace {

// What the command line gives, beside the server's own options.
struct ServeCommandOptions {
  // CLI11 writes some options straight into this; the other fields need checking or converting
  // first, which runServe does.
  web::AuditServerOptions setup;
  std::string listen = "127.0.0.1:8080";
  std::string pages;  // empty for the bundled script pages
  // In seconds, with fractions allowed.
  double scriptTimeout = 60;
  bool demo = false;
  std::string sampleWeb;     // the folder of --demo's web; empty for the bundled one
  std::string databaseFile;  // empty for the default history
  std::vector<std::string> hostNames;
  unsigned redisWaitSeconds = 60;
  std::vector<std::string> schedule;  // SITE,EVERY[,AT]
  std::string configFile;
  std::vector<std::string> ledgers;  // SITE=FILE
};

// Turns the options into the server's setup, builds the server, tells on standard error what it
// serves and then runs it until it is stopped. A wrong option ends with the usage status before
// the server runs.
int runServe(const ServeCommandOptions& options) {
  // A working copy, since the options are const here and the setup is later moved into the server.
  web::AuditServerOptions setup = options.setup;
  // Refers into setup, so it must not be used for the server's settings once setup has been moved;
  // the messages further down ask the server instead.
  web::ServeOptions& serve = setup.serve;
  try {
    serve.listen = web::parseListenAddress(options.listen);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  const std::filesystem::path pages = givenOrBundled(options.pages, "samplepages");
  serve.pages = pages;
  serve.linkImages = bundledData("linkimg");
  // Rounded to the nearest millisecond, so 2.5 becomes 2500. The least value the option admits,
  // 0.001, becomes 1 and not 0.
  serve.scriptTimeout = std::chrono::milliseconds(std::llround(options.scriptTimeout * 1000));
  // A token from the command line wins; the environment is read only when that one is empty.
  if (serve.token.empty()) {
    if (const char* token = std::getenv("TEVRAK_SERVE_TOKEN")) serve.token = token;
  }
  try {
    // Has its own handler so that the message can name --host as the option at fault.
    for (const std::string& name : options.hostNames) serve.hostNames.push_back(web::checkedHostName(name));
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: --host: " << error.description() << "\n";
    return kExitUsage;
  }
  setup.audits.pageFolder = bundledData("webpage");
  // Declared before the server and therefore destroyed after it, so the folder object is there for
  // as long as the server is.
  std::optional<session::DemoFolder> demoFolder;
  // Made only for a demo without --db; a demo with --db uses the file it was given.
  if (options.demo && options.databaseFile.empty()) demoFolder.emplace();
  setup.audits.historyFile = session::serverHistoryFileOf(options.databaseFile, demoFolder);
  setup.redisWait = std::chrono::seconds(options.redisWaitSeconds);
  setup.log = [](const std::string& line) { std::cerr << line << "\n"; };

  // Before any thread starts, so that no worker takes the signals.
  web::StopOnSignals signals;
  // The sample web outlives the server, whose last audits still reach it.
  std::optional<SampleWebServer> sampleWeb;
  // Empty until the setup is complete, so that a failure while building it is caught below, yet
  // the server outlives the try block. Being declared last of these objects, it is destroyed
  // first.
  std::optional<web::AuditServer> served;
  try {
    for (const std::string& choice : options.ledgers) {
      auto [site, file] = session::readSiteLedgerChoice(choice);
      // Read once now, so that a file that cannot be read stops the server.
      const ledger::Ledger ledger = session::readSiteLedger(file);
      // Rows with errors are only counted here and do not stop the server.
      std::cerr << "serve: " << site << " is checked against " << report::terminalSafe(file.string()) << " ("
                << ledger.agreements.size() << " agreements, " << ledger.rowErrors.size() << " rows skipped)\n";
      // The move comes last, after the path has been read and printed. A second --ledger for the
      // same site replaces the first.
      setup.audits.ledgers[site] = std::move(file);
    }
    setup.schedule = web::scheduleOf(options.configFile, options.schedule);
    // The sample web must be in place before the server is built, because scheduled audits may
    // make requests from then on.
    if (options.demo) {
      sampleWeb.emplace(localweb::loadSampleWebState(givenOrBundled(options.sampleWeb, "sampleweb"), 1));
      // For this process only, before any request is made.
      localweb::useSampleWebForThisProcess(*sampleWeb);
    }
    // From here setup is moved from, and the options in force are those of served->options().
    served.emplace(std::move(setup));
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  web::WebServer& server = served->server();
  // Without scheduled audits the pointer is null and nothing is listed.
  if (const web::ScheduledAudits* scheduled = served->scheduled()) {
    for (const web::ScheduledSite& site : scheduled->sites()) {
      std::cerr << "serve: " << site.site << " is audited every " << site.every.count() << " s, next at "
                << report::dateTimeOf(site.nextRun) << "\n";
    }
  }
  std::cerr << "serve: the audit page at " << server.origin() << "/audit, the sites of the history at "
            << server.origin() << "/ and the pages of " << pages.string() << " at " << server.origin() << "/pages/\n";
  // Asks the built server, as the local setup no longer holds the value. Without a file the server
  // still runs and the user is told that nothing is recorded.
  if (const auto& historyFile = served->options().audits.historyFile) {
    std::cerr << "serve: audits are recorded in " << historyFile->string() << "\n";
  } else {
    std::cerr << "serve: no HOME, XDG_DATA_HOME or TEVRAK_HISTORY, and no --db: audits are not recorded\n";
  }
  // Printed only when the server is reachable from beyond this machine, where the token is
  // required.
  if (!server.onLoopback()) {
    std::cerr << "serve: every request needs the token; the pages' requests "
              << (web::keepsToPublicAddresses(served->options().serve) ? "keep to public addresses"
                                                                       : "may reach private addresses")
              << "\n";
  }
  // Tests the object and not the option, so the hint appears only when the sample web was really
  // started.
  if (sampleWeb) {
    std::cerr << "serve: the bundled sample web answers every request of the pages; audit " << kSampleHome << " at "
              << server.origin() << "/audit or try " << server.origin() << "/links.page?domain=" << kSampleHome << "\n";
  }
  // Returns once the server has stopped, which is why the last message follows it.
  signals.run(server);
  std::cerr << "serve: stopped\n";
  return kExitSuccess;
}

}  // namespace

CommandRunner addServeCommand(CLI::App& app) {
  // CLI11 keeps references into this object, even into the nested setup, so it is shared with the
  // runner and not local to this function.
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
  // At least one job is required, since with none no request would be answered.
  serve->add_option("-j,--jobs", options->setup.serve.jobs, "Requests answered at once")
      ->check(CLI::Range(1u, 256u))
      ->capture_default_str();
  serve->add_option("--pages", options->pages, "The folder of script pages (default: the bundled ones)");
  serve->add_option("--script-timeout", options->scriptTimeout, "Seconds a page's script may run")
      ->check(CLI::Range(0.001, 86400.0))
      ->capture_default_str();
  // Kept so that --sampleweb can require it; CLI11 refuses --sampleweb without --demo.
  CLI::Option* demo = serve->add_flag("--demo", options->demo, "Use the bundled sample web as the HTTP proxy");
  serve->add_option("--sampleweb", options->sampleWeb, "With --demo: the sample web's folder (holding routes.txt)")
      ->needs(demo)
      ->type_name("DIR");
  serve
      ->add_option("--store", options->setup.store,
                   "Where the Application values live: local, or\nredis://[:PASSWORD@]HOST[:PORT][/DB] to share them\n"
                   "with the other servers of the same --application")
      ->type_name("local|URL")
      ->capture_default_str();
  serve->add_option("--application", options->setup.application, "The web application whose values --store keeps")
      ->capture_default_str();
  serve
      ->add_option("--redis-wait", options->redisWaitSeconds,
                   "Seconds to wait for Redis when it goes away\nbefore a page's get or put fails")
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  serve->add_option("--max-audits", options->setup.audits.maxAudits, "Audits at once over all clients (503 beyond)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{64}))
      ->capture_default_str();
  serve->add_option("--db", options->databaseFile, "The audit history (default: the one of tevrak audit)")
      ->type_name("FILE");
  // No default is captured for the help, and an empty value leaves room for the environment
  // variable read in runServe.
  serve->add_option("--token", options->setup.serve.token, "Token for every request (or TEVRAK_SERVE_TOKEN)");
  serve->add_flag("--allow-private", options->setup.serve.allowPrivate, "Let requests reach private addresses");
  serve
      ->add_option("--schedule", options->schedule,
                   "Audit SITE every EVERY (90s, 15m, 24h, 7d), from AT (HH:MM,\nlocal time) when given; repeatable. "
                   "The settings file's\n[[schedule]] tables (site, every, at) add to them")
      ->type_name("SITE,EVERY[,AT]");
  // Each --ledger takes one value and the repeats are gathered: "--ledger a.example=a.csv --ledger
  // b.example=b.csv" gives two entries, which runServe splits into site and file.
  serve
      ->add_option("--ledger", options->ledgers,
                   "Check this site's audits on the page against its exchange\nledger (repeat for each site)")
      ->type_name("SITE=FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  serve
      ->add_option("--notify", options->setup.audits.notifyUrl,
                   "POST the changes an audit finds (scheduled, or asked\nfor on the page) to this web hook")
      ->type_name("URL");
  serve
      ->add_option(
          "--config", options->configFile,
          "The settings file whose [[schedule]] tables to read\n(default: ~/.config/tevrak/config.toml when it exists)")
      ->type_name("FILE");
  // Zero passes the check because it means no limit.
  serve->add_option("--rate", options->setup.serve.ratePerMinute, "Requests a minute per client (0: none)")
      ->check(CLI::Range(0u, 1000000u))
      ->capture_default_str();
  // Repeats are gathered, but each --host takes only the word right after it; otherwise an option
  // holding a list could take the following words as names too.
  serve
      ->add_option("--host", options->hostNames,
                   "A name the server is reached by, beyond\nlocalhost and its addresses (repeatable)")
      ->type_name("NAME")
      ->take_all()
      ->allow_extra_args(false);
  // The default depends on the listening address, so the text states it in words and no value is
  // captured for the help.
  serve
      ->add_option(
          "--connections-per-client", options->setup.serve.connectionsPerClient,
          "Connections open at once from one client address\n(0: none; default 64 beyond loopback, none on it)")
      ->check(CLI::Range(std::size_t{0}, std::size_t{100000}));
  return [options]() -> int { return runServe(*options); };
}

}  // namespace tevrak::tools
