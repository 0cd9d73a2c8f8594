// The audit of a generated sample web of many partners (100 by default)
// whose every answer waits a while (100 ms by default), once with one
// worker and once with the default pool, and the ratio of the two times.
// Each partner costs five requests (its page, baidu, kz, guge, pr), so the
// run with one worker takes about partners x 5 x delay.
//
// Needs the component registered (scripts/setup, or TEVRAK_REGISTRY).
//   bench_audit [--partners N] [--delay MS] [--jobs N] [--json]
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "audit/audit_runner.h"
#include "host/web_application.h"
#include "bench_web.h"
#include "localweb/sample_web_server.h"

namespace {

using namespace tevrak::audit;
using namespace tevrak::localweb;

struct Timed {
  AuditResult result;
  double seconds;
};

Timed timedAudit(unsigned jobs) {
  const tevrak::host::WebApplication application;
  AuditRequest request;
  request.domain = tevrak::bench::kBenchHome;
  request.jobs = jobs;
  const auto start = std::chrono::steady_clock::now();
  AuditResult result = runAudit(application, request);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {std::move(result), elapsed.count()};
}

// Both runs must have checked every partner and found it linking back, or
// the times compare nothing.
bool complete(const AuditResult& result, int partners) {
  if (result.partners.size() != static_cast<std::size_t>(partners)) return false;
  for (const PartnerResult& partner : result.partners) {
    if (partner.verdict != Verdict::Ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int partners = 100;
  int delayMilliseconds = 100;
  unsigned jobs = kDefaultJobs;
  bool json = false;
  CLI::App app{"bench_audit: the audit with one worker against the default pool"};
  app.add_option("--partners", partners, "Partner links on the home page")->check(CLI::Range(1, 1000))->capture_default_str();
  app.add_option("--delay", delayMilliseconds, "Milliseconds before every answer")->check(CLI::Range(0, 5000))->capture_default_str();
  app.add_option("--jobs", jobs, "The pool to compare with one worker")->check(CLI::Range(1u, kMaxJobs))->capture_default_str();
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  const SampleWebServer server(tevrak::bench::benchWeb(partners, std::chrono::milliseconds(delayMilliseconds)));
  useHttpProxy(server.origin());
  useServiceHosts("baidu.bench.test", "google.bench.test", "prcode.bench.test");

  try {
    const Timed sequential = timedAudit(1);
    const Timed pooled = timedAudit(jobs);
    if (!complete(sequential.result, partners) || !complete(pooled.result, partners)) {
      std::cerr << "bench_audit: an audit did not find every partner linking back\n";
      return 1;
    }
    const double ratio = sequential.seconds / pooled.seconds;
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "audit"},         {"partners", partners},
                                  {"delayMilliseconds", delayMilliseconds}, {"jobs", jobs},
                                  {"sequentialSeconds", sequential.seconds}, {"pooledSeconds", pooled.seconds},
                                  {"ratio", ratio}}
                       .dump()
                << "\n";
    } else {
      std::printf("audit of %d partners, every answer after %d ms: --jobs 1 %.2f s, --jobs %u %.2f s, %.1fx faster\n",
                  partners, delayMilliseconds, sequential.seconds, jobs, pooled.seconds, ratio);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_audit: " << error.what() << "\n";
    return 1;
  }
}
