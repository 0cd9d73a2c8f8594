// tevrak serve: the web server for script pages, on this machine's
// loopback address unless told otherwise.
#include <cmath>
#include <iostream>
#include <mutex>
#include <optional>

#include "distributed/redis_application_values.h"
#include "distributed/redis_url.h"
#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "tools/commands.h"
#include "web/shutdown_signals.h"
#include "web/web_server.h"

namespace tevrak::tools {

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
  std::string pages = TEVRAK_SAMPLEPAGES_DIR;
  double scriptTimeout = 60;
  bool demo = false;
  std::string store = "local";
  std::string application = "default";
  unsigned redisWaitSeconds = 60;
};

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

int runServe(const ServeCommandOptions& options) {
  web::ServeOptions serve;
  try {
    serve.listen = web::parseListenAddress(options.listen);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  serve.jobs = options.jobs;
  serve.pages = options.pages;
  serve.linkImages = TEVRAK_LINKIMG_DIR;
  serve.scriptTimeout = std::chrono::milliseconds(std::llround(options.scriptTimeout * 1000));

  // The signal's thread stops the server once it is there; a signal that
  // comes before then keeps it from starting.
  std::optional<web::WebServer> server;
  std::mutex serverMutex;
  web::WebServer* running = nullptr;
  bool stopRequested = false;
  // Before any thread starts, so that no worker takes the signals.
  web::ShutdownSignals signals([&] {
    std::lock_guard guard(serverMutex);
    stopRequested = true;
    if (running) running->stop();
  });
  std::optional<SampleWebServer> sampleWeb;
  std::shared_ptr<host::ApplicationValues> values;
  try {
    values = applicationValues(options);
    if (options.demo) {
      sampleWeb.emplace(SampleWebRoutes::load(std::filesystem::path(TEVRAK_SAMPLEWEB_DIR) / "routes.txt"));
      // For this process only, before any request is made.
      localweb::useSampleWeb(*sampleWeb);
      localweb::useServiceHosts(kBaiduStandIn, kGoogleStandIn, kPrCodeStandIn);
    }
    server.emplace(serve);
    if (values) server->application().application()->useValues(values);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak serve: " << error.description() << "\n";
    return kExitUsage;
  }
  std::cerr << "serve: the pages of " << options.pages << " at " << server->origin() << "/\n";
  if (sampleWeb) {
    std::cerr << "serve: the bundled sample web answers every request of the pages; try " << server->origin()
              << "/links.page?domain=" << kSampleHome << "\n";
  }
  {
    std::lock_guard guard(serverMutex);
    if (!stopRequested) running = &*server;
  }
  if (running) server->run();
  {
    std::lock_guard guard(serverMutex);
    running = nullptr;
  }
  std::cerr << "serve: stopped\n";
  return kExitSuccess;
}

}  // namespace

CommandRunner addServeCommand(CLI::App& app) {
  auto options = std::make_shared<ServeCommandOptions>();
  CLI::App* serve = app.add_subcommand("serve", "Serve script pages that call the component over HTTP");
  serve->footer(
      "Files ending in .page are script pages: text with <% code %> and <%= expr %>\n"
      "in JavaScript, with the host's objects Server, Request, Response, Application\n"
      "and Session; Server.CreateObject(\"TevrakExt.friendLink\") gives the component.\n"
      "Other files of the folder are served as they are. Beyond loopback, error\n"
      "details go to the log only. Ctrl-C (or SIGTERM) stops the server once the\n"
      "requests in hand are answered.");
  serve->add_option("--listen", options->listen, "ADDR:PORT to listen on ([ADDR]:PORT for IPv6)")->capture_default_str();
  serve->add_option("-j,--jobs", options->jobs, "Requests answered at once")
      ->check(CLI::Range(1u, 256u))
      ->capture_default_str();
  serve->add_option("--pages", options->pages, "The folder of script pages")->capture_default_str();
  serve->add_option("--script-timeout", options->scriptTimeout, "Seconds a page's script may run")
      ->check(CLI::Range(0.001, 86400.0))
      ->capture_default_str();
  serve->add_flag("--demo", options->demo, "Use the bundled sample web as the HTTP proxy");
  serve->add_option("--store", options->store,
                    "Where the Application values live: local, or\nredis://[:PASSWORD@]HOST[:PORT][/DB] to share them\n"
                    "with the other servers of the same --application")
      ->type_name("local|URL")
      ->capture_default_str();
  serve->add_option("--application", options->application, "The web application whose values --store keeps")
      ->capture_default_str();
  serve->add_option("--redis-wait", options->redisWaitSeconds,
                    "Seconds to wait for Redis when it goes away\nbefore a page's get or put fails")
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  return [options]() -> int { return runServe(*options); };
}

}  // namespace tevrak::tools
