// The audit through Redis: a generated web of 1,000 partners whose every
// answer waits 100 ms, audited by one `tevrak worker` and then by four,
// beside the same audit run locally, all at the same --jobs and
// --service-jobs (a worker's search lanes as wide as the audit's, so that
// one worker has a local audit's lanes); the three in turn, --runs times,
// each figure the median. Each worker says how long Redis took per task
// (the read that brought it and the write of its result), and the web
// counts the most queries each search stand-in had in flight at once,
// which must stay within --service-jobs however many workers ask.
//
// What more workers add is page fetches: the search services stay at the
// run's --service-jobs, which is their politeness. So the defaults make
// the page fetches the longest lane: --jobs 8 (1,000 pages of 100 ms take
// 12.5 s on one worker) and --service-jobs 64 (the 2,000 Baidu queries
// take 3.2 s however many workers ask; at the audit's default of 16 they
// would take 12.5 s, and no number of workers could show).
//
// Needs the component registered (TEVRAK_REGISTRY) and redis-server.
//   bench_scale_out --tevrak PATH [--partners N] [--delay MS] [--jobs N]
//                   [--service-jobs N] [--runs N] [--json]
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "bench_web.h"
#include "counted_web.h"
#include "testing/process_runner.h"
#include "testing/redis_server.h"
#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace {

using namespace std::chrono_literals;
using tevrak::testing::ProcessOptions;
using tevrak::testing::RunningProcess;
using Environment = std::vector<std::pair<std::string, std::string>>;

struct Settings {
  std::filesystem::path tevrak;
  int partners = 1000;
  int delayMilliseconds = 100;
  unsigned jobs = 8;
  unsigned serviceJobs = 64;
  int runs = 5;
};

constexpr std::array<const char*, 3> kServiceHosts{"baidu.bench.test", "google.bench.test", "prcode.bench.test"};

// The most queries in flight at once at each search stand-in, over runs.
struct InFlight {
  std::array<int, kServiceHosts.size()> most{};

  void add(const tevrak::bench::CountedWeb& web) {
    for (std::size_t i = 0; i < kServiceHosts.size(); ++i)
      most[i] = std::max(most[i], web.mostInFlight(kServiceHosts[i]));
  }
  int highest() const { return *std::max_element(most.begin(), most.end()); }
  nlohmann::json json() const {
    nlohmann::json object;
    for (std::size_t i = 0; i < kServiceHosts.size(); ++i) object[kServiceHosts[i]] = most[i];
    return object;
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Every partner checked and linking back, or the times compare nothing.
void checkComplete(const std::string& output, int partners) {
  const nlohmann::json audit = nlohmann::json::parse(output);
  if (audit["partners"].size() != static_cast<std::size_t>(partners)) {
    throw std::runtime_error("an audit did not check every partner");
  }
  for (const auto& partner : audit["partners"]) {
    if (partner["verdict"] != "ok") throw std::runtime_error("a partner is not ok: " + partner.dump());
  }
}

double timedAudit(const Settings& settings, const Environment& environment, std::vector<std::string> extra) {
  std::vector<std::string> arguments{"audit",
                                     tevrak::bench::kBenchHome,
                                     "--json",
                                     "--fail-on",
                                     "none",
                                     "--jobs",
                                     std::to_string(settings.jobs),
                                     "--service-jobs",
                                     std::to_string(settings.serviceJobs)};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ProcessOptions options;
  options.environment = environment;
  options.timeLimit = 900s;
  const auto start = std::chrono::steady_clock::now();
  const auto result = tevrak::testing::runProcess(settings.tevrak, arguments, options);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (result.exitCode != 0) throw std::runtime_error("tevrak audit failed: " + result.errors);
  checkComplete(result.output, settings.partners);
  return elapsed.count();
}

struct RemoteRun {
  double seconds = 0;
  double redisMillisecondsPerTask = 0;
};

RemoteRun remoteAudit(const Settings& settings, const Environment& environment, const std::string& redis, int workers) {
  std::vector<std::unique_ptr<RunningProcess>> running;
  for (int i = 0; i < workers; ++i) {
    running.push_back(std::make_unique<RunningProcess>(
        settings.tevrak,
        std::vector<std::string>{"worker", "--redis", redis, "--jobs", std::to_string(settings.jobs), "--service-jobs",
                                 std::to_string(settings.serviceJobs), "--name", "bench-" + std::to_string(i)},
        environment));
    if (!running.back()->waitForErrors("taking tasks from", 30s)) throw std::runtime_error("a worker did not start");
  }
  RemoteRun run;
  run.seconds = timedAudit(settings, environment, {"--redis", redis});
  double sum = 0;
  for (const auto& worker : running) {
    worker->signal(SIGTERM);
    const auto result = worker->finish(60s);
    const std::size_t at = result.errors.find(" ms of Redis per task");
    const std::size_t from = result.errors.rfind(", ", at);
    if (at == std::string::npos || from == std::string::npos)
      throw std::runtime_error("a worker said: " + result.errors);
    sum += std::stod(result.errors.substr(from + 2, at - from - 2));
  }
  run.redisMillisecondsPerTask = sum / workers;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  bool json = false;
  CLI::App app{"bench_scale_out: the audit on one worker and on four, through Redis, beside a local audit"};
  app.add_option("--tevrak", settings.tevrak, "The tevrak program")->required();
  app.add_option("--partners", settings.partners, "Partner links on the home page")
      ->check(CLI::Range(1, 5000))
      ->capture_default_str();
  app.add_option("--delay", settings.delayMilliseconds, "Milliseconds before every answer")
      ->check(CLI::Range(0, 5000))
      ->capture_default_str();
  app.add_option("--jobs", settings.jobs, "Each worker's --jobs, and the local audit's")->capture_default_str();
  app.add_option("--service-jobs", settings.serviceJobs, "Every audit's --service-jobs, and each worker's")
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  app.add_option("--runs", settings.runs, "Runs of each case; each figure is their median")
      ->check(CLI::Range(1, 99))
      ->capture_default_str();
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  try {
    if (!tevrak::testing::RedisServer::program()) throw std::runtime_error("redis-server is not installed");
    tevrak::bench::CountedWeb web(
        tevrak::bench::benchWeb(settings.partners, std::chrono::milliseconds(settings.delayMilliseconds)));
    const tevrak::testing::TemporaryFolder data("bench-scale-out");
    const Environment environment{{"http_proxy", web.origin()},
                                  {"https_proxy", web.origin()},
                                  {"no_proxy", ""},
                                  {"NO_PROXY", ""},
                                  {"TEVRAK_BAIDU_HOST", "baidu.bench.test"},
                                  {"TEVRAK_GOOGLE_HOST", "google.bench.test"},
                                  {"TEVRAK_PR_HOST", "prcode.bench.test"},
                                  {"TEVRAK_HISTORY", (data.path() / "history.sqlite").string()},
                                  {"XDG_CONFIG_HOME", (data.path() / "config").string()}};
    tevrak::testing::RedisServer redis;
    std::vector<double> localTimes, oneTimes, fourTimes, redisPerTask;
    InFlight localInFlight, oneInFlight, fourInFlight;
    // In turn, so that a slow spell of the machine falls on every case.
    for (int run = 0; run < settings.runs; ++run) {
      web.resetCounts();
      localTimes.push_back(timedAudit(settings, environment, {}));
      localInFlight.add(web);
      web.resetCounts();
      const RemoteRun one = remoteAudit(settings, environment, redis.url(), 1);
      oneInFlight.add(web);
      web.resetCounts();
      const RemoteRun four = remoteAudit(settings, environment, redis.url(), 4);
      fourInFlight.add(web);
      oneTimes.push_back(one.seconds);
      fourTimes.push_back(four.seconds);
      redisPerTask.push_back((one.redisMillisecondsPerTask + four.redisMillisecondsPerTask) / 2);
    }
    const double local = median(localTimes);
    const double one = median(oneTimes);
    const double four = median(fourTimes);
    const double redisMilliseconds = median(redisPerTask);
    const int tasks = settings.partners * 5;
    const double speedup = one / four;
    // Two Baidu queries per partner (baidu and kz), serviceJobs at a time.
    const double searchFloor =
        std::ceil(2.0 * settings.partners / settings.serviceJobs) * settings.delayMilliseconds / 1000;
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "scale-out"},
                                  {"partners", settings.partners},
                                  {"tasks", tasks},
                                  {"delayMilliseconds", settings.delayMilliseconds},
                                  {"jobs", settings.jobs},
                                  {"serviceJobs", settings.serviceJobs},
                                  {"runs", settings.runs},
                                  {"localSeconds", local},
                                  {"oneWorkerSeconds", one},
                                  {"fourWorkersSeconds", four},
                                  {"localRuns", localTimes},
                                  {"oneWorkerRuns", oneTimes},
                                  {"fourWorkersRuns", fourTimes},
                                  {"speedup", speedup},
                                  {"speedupOverLocal", local / four},
                                  {"searchFloorSeconds", searchFloor},
                                  {"mostInFlight",
                                   {{"local", localInFlight.json()},
                                    {"oneWorker", oneInFlight.json()},
                                    {"fourWorkers", fourInFlight.json()}}},
                                  {"mostInFlightOfAll",
                                   std::max({localInFlight.highest(), oneInFlight.highest(), fourInFlight.highest()})},
                                  {"redisMillisecondsPerTask", redisMilliseconds}}
                       .dump()
                << "\n";
    } else {
      std::printf(
          "audit of %d partners (%d tasks), every answer after %d ms, --service-jobs %u, medians of %d: "
          "local --jobs %u %.2f s; 1 worker --jobs %u %.2f s; 4 workers %.2f s, %.2fx one, %.2fx local "
          "(the search floor %.2f s); most queries in flight at a service %d (local %d, 1 worker %d, 4 workers %d); "
          "Redis %.3f ms per task\n",
          settings.partners, tasks, settings.delayMilliseconds, settings.serviceJobs, settings.runs, settings.jobs,
          local, settings.jobs, one, four, speedup, local / four, searchFloor,
          std::max({localInFlight.highest(), oneInFlight.highest(), fourInFlight.highest()}), localInFlight.highest(),
          oneInFlight.highest(), fourInFlight.highest(), redisMilliseconds);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_scale_out: " << error.what() << "\n";
    return 1;
  }
}
