// The audit through Redis: a generated web of 1,000 partners whose every
// answer waits 100 ms, audited by one `tevrak worker --jobs 16` and then
// by four, beside the same audit run locally at --jobs 16; each worker
// says how long Redis took per task (the read that brought it and the
// write of its result).
//
// Needs the component registered (TEVRAK_REGISTRY) and redis-server.
//   bench_scale_out --tevrak PATH [--partners N] [--delay MS] [--jobs N] [--json]
#include <signal.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "bench_web.h"
#include "localweb/sample_web_server.h"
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
  unsigned jobs = 16;
};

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
  std::vector<std::string> arguments{"audit", tevrak::bench::kBenchHome, "--json", "--fail-on", "none"};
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
        std::vector<std::string>{"worker", "--redis", redis, "--jobs", std::to_string(settings.jobs), "--name",
                                 "bench-" + std::to_string(i)},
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
  app.add_option("--jobs", settings.jobs, "Each worker's jobs, and the local audit's")->capture_default_str();
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  try {
    if (!tevrak::testing::RedisServer::program()) throw std::runtime_error("redis-server is not installed");
    const tevrak::localweb::SampleWebServer web(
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
    const double local = timedAudit(settings, environment, {"--jobs", std::to_string(settings.jobs)});
    const RemoteRun one = remoteAudit(settings, environment, redis.url(), 1);
    const RemoteRun four = remoteAudit(settings, environment, redis.url(), 4);
    const int tasks = settings.partners * 5;
    const double speedup = one.seconds / four.seconds;
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "scale-out"},
                                  {"partners", settings.partners},
                                  {"tasks", tasks},
                                  {"delayMilliseconds", settings.delayMilliseconds},
                                  {"jobs", settings.jobs},
                                  {"localSeconds", local},
                                  {"oneWorkerSeconds", one.seconds},
                                  {"fourWorkersSeconds", four.seconds},
                                  {"speedup", speedup},
                                  {"redisMillisecondsPerTask",
                                   (one.redisMillisecondsPerTask + four.redisMillisecondsPerTask) / 2}}
                       .dump()
                << "\n";
    } else {
      std::printf(
          "audit of %d partners (%d tasks), every answer after %d ms: local --jobs %u %.2f s; "
          "1 worker --jobs %u %.2f s; 4 workers %.2f s, %.2fx; Redis %.3f ms per task\n",
          settings.partners, tasks, settings.delayMilliseconds, settings.jobs, local, settings.jobs, one.seconds,
          four.seconds, speedup, (one.redisMillisecondsPerTask + four.redisMillisecondsPerTask) / 2);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_scale_out: " << error.what() << "\n";
    return 1;
  }
}
