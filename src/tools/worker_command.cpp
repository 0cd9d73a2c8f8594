// tevrak worker --redis URL: runs the call tasks of audits started with
// --redis elsewhere, until SIGTERM or Ctrl-C.
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <iostream>

#include "automation/automation_error.h"
#include "console/activation_failure.h"
#include "distributed/redis_url.h"
#include "distributed/redis_worker.h"
#include "report/report_language.h"
#include "session/exit_status.h"
#include "tools/commands.h"
#include "web/shutdown_signals.h"

namespace tevrak::tools {

using report::tr;

namespace {

// CLI11 writes the parsed values into these fields, and runWorkerCommand reads them afterwards; an
// initial value is the default when its option is not given.
struct WorkerCommandOptions {
  std::string redisUrl;
  unsigned jobs = 16;
  unsigned serviceJobs = audit::kDefaultServiceJobs;
  std::string name;
  double claimAfterSeconds = 60;
  unsigned redisWaitSeconds = 60;
  unsigned maxPageMiB = 16;
  // Kept to tell a --max-page that was given from its default: when it was not given, maxPageBytes
  // stays as WorkerOptions has it. A given 16 becomes 16 << 20 = 16777216 bytes.
  CLI::Option* maxPage = nullptr;
};

// Turns the parsed options into WorkerOptions, runs the worker until it is told to stop or an
// error ends it, and returns the process's exit code. A URL that does not parse returns kExitUsage
// before the signals are taken over or the application is built.
int runWorkerCommand(const WorkerCommandOptions& given) {
  distributed::WorkerOptions options;
  try {
    options.connection.url = distributed::parseRedisUrl(given.redisUrl);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak worker: " << error.description() << "\n";
    return kExitUsage;
  }
  options.connection.wait = std::chrono::seconds(given.redisWaitSeconds);
  options.connection.log = [](const std::string& text) { std::cerr << text << "\n"; };
  options.jobs = given.jobs;
  options.serviceJobs = given.serviceJobs;
  options.name = given.name.empty() ? distributed::defaultWorkerName() : given.name;
  // Scaled before the cast, so fractions of a second survive: 2.5 becomes 2500 ms.
  options.claimAfter = std::chrono::milliseconds(static_cast<long long>(given.claimAfterSeconds * 1000));

  // The audit's cap comes with each task; --max-page bounds it on this machine.
  if (given.maxPage->count() > 0) options.maxPageBytes = std::uint64_t{given.maxPageMiB} << 20;

  // Set by the signal callback and read by the predicate given to runWorker, possibly on different
  // threads, hence atomic. Declared before signals, so it is destroyed after the object whose
  // callback refers to it.
  std::atomic<bool> stop{false};
  // Before any thread starts, so that no worker thread takes the signals.
  const web::ShutdownSignals signals([&stop] { stop = true; });
  // The URL may hold the password, so this line prints its redacted form.
  std::cerr << "worker " << options.name << ": taking tasks from " << options.connection.url.redacted() << " on "
            << options.jobs << " page fetches and " << options.serviceJobs
            << " queries to each search service at once\n";
  // Building the application is inside the try too, so that an AutomationError from it also ends
  // in a message and an exit code.
  try {
    const host::WebApplication application;
    const distributed::WorkerSummary summary = runWorker(application, options, [&stop] { return stop.load(); });
    std::cerr << "worker " << options.name << ": stopped after " << summary.tasks << " tasks (" << summary.claimed
              << " taken over from other workers, " << summary.refused << " refused), " << std::fixed
              << std::setprecision(2) << summary.redisMillisecondsPerTask() << " ms of Redis per task\n";
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    if (console::isActivationFailure(error)) {
      std::cerr << console::activationFailureText("tevrak worker", error.description()) << "\n";
    } else {
      std::cerr << "tevrak worker: " << error.description() << "\n";
    }
    // The exit code follows the error's own code, by way of the session's exit status.
    return session::exitCode(session::exitStatusOf(error.code()));
  }
}

}  // namespace

// The options live on the heap because CLI11 keeps references to their fields and fills them only
// when the command line is parsed, after this function has returned. The returned runner holds the
// one lasting share, so it must be kept until then and called only after parsing.
CommandRunner addWorkerCommand(CLI::App& app) {
  auto options = std::make_shared<WorkerCommandOptions>();
  CLI::App* worker = app.add_subcommand("worker", tr("Run the calls of audits started with --redis on other machines"));
  worker->footer(
      "Takes the partners' page fetches and search queries of every\n"
      "`tevrak audit --redis URL` from Redis, in lanes as a local audit has\n"
      "them: JOBS page fetches, and SERVICE-JOBS queries to each search service,\n"
      "at once. The audit's own --service-jobs still bounds each service's queries\n"
      "over all workers together.\n"
      "Run one worker on each machine; a worker that dies loses nothing: its\n"
      "tasks go to another after --claim-after. SIGTERM or Ctrl-C: finishes the\n"
      "tasks in hand, takes no new one, exits 0.");
  // The environment variable is read only when the option is absent from the command line, and it
  // satisfies required() as well.
  worker
      ->add_option("--redis", options->redisUrl,
                   "redis://[:PASSWORD@]HOST[:PORT][/DB]; TEVRAK_REDIS\nkeeps the password off the command line")
      ->type_name("URL")
      ->envname("TEVRAK_REDIS")
      ->required();
  worker->add_option("-j,--jobs", options->jobs, "Partner pages fetched at the same time")
      ->check(CLI::Range(1u, 256u))
      ->capture_default_str();
  worker
      ->add_option("--service-jobs", options->serviceJobs,
                   "Queries to each search service at the same time\non this worker")
      ->check(CLI::Range(1u, 256u))
      ->capture_default_str();
  worker->add_option("--name", options->name, "This worker's name among the workers\n(default: HOST-PID)");
  worker
      ->add_option("--claim-after", options->claimAfterSeconds,
                   "Seconds after which a task that another worker\ntook and did not answer is taken over")
      ->check(CLI::Range(0.1, 86400.0))
      ->capture_default_str();
  worker
      ->add_option("--redis-wait", options->redisWaitSeconds,
                   "Seconds to wait for Redis when it goes away\nbefore giving up")
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  // capture_default_str only puts the 16 in the help; count() stays 0 until the option is really
  // given.
  options->maxPage =
      worker->add_option("--max-page", options->maxPageMiB, "MiB of the largest partner page read, as in\ntevrak audit")
          ->check(CLI::Range(1u, 1024u))
          ->capture_default_str();
  return [options]() -> int { return runWorkerCommand(*options); };
}

}  // namespace tevrak::tools
