// The audit of a generated web of many partners whose every answer waits a
// while (100 ms by default), beside its floor, the time no audit can beat:
// one fetch of each home page, then the longest lane of call tasks, where a
// lane's time is its calls x the answer time / its bound (the page fetches
// at --jobs, a partner's page and its robots.txt at once; each search
// service at --service-jobs). A ratio near 1 means the audit takes no
// longer than its slowest chain of answers allows. With --sites, that
// many home pages share the same partners: each page is fetched and each
// host queried once for the whole run.
//
// The local web holds up to 256 connections, and every worker page keeps
// one open: 2 x --jobs (a page and the page beside it) plus 3 x
// --service-jobs must stay within that, or the web refuses some requests.
//
// Needs the component registered (scripts/setup, or TEVRAK_REGISTRY).
//   bench_audit [--partners N] [--delay MS] [--jobs N] [--service-jobs N] [--sites N] [--json]
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "audit/audit_run.h"
#include "audit/partner_verdict.h"
#include "bench_web.h"
#include "host/web_application.h"
#include "testing/sample_web_environment.h"
#include "web_process.h"

namespace {

using namespace tevrak::audit;

double laneSeconds(std::size_t calls, unsigned bound, double answerSeconds) {
  return static_cast<double>((calls + bound - 1) / bound) * answerSeconds;
}

// The stand-ins find nothing, so kz makes one query as baidu does; a page
// task's page and robots.txt take one answer's time when fetched together.
double criticalPathSeconds(std::size_t partners, std::size_t sites, unsigned jobs, unsigned serviceJobs,
                           double answerSeconds) {
  const double harvest = answerSeconds * static_cast<double>((sites + jobs - 1) / jobs);
  const double pages = laneSeconds(partners, jobs, answerSeconds);
  const double baidu = laneSeconds(2 * partners, serviceJobs, answerSeconds);
  const double google = laneSeconds(partners, serviceJobs, answerSeconds);
  const double pr = laneSeconds(partners, serviceJobs, answerSeconds);
  return harvest + std::max({pages, baidu, google, pr});
}

double peakResidentMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// User and system time of this process, which the bench web is not part of.
double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  int partners = 100;
  int delayMilliseconds = 100;
  int sites = 1;
  unsigned jobs = kDefaultJobs;
  unsigned serviceJobs = kDefaultServiceJobs;
  bool json = false;
  CLI::App app{"bench_audit: the audit beside its critical path"};
  app.add_option("--partners", partners, "Partner links on the home page")
      ->check(CLI::Range(1, 50000))
      ->capture_default_str();
  app.add_option("--delay", delayMilliseconds, "Milliseconds before every answer")
      ->check(CLI::Range(0, 5000))
      ->capture_default_str();
  app.add_option("--jobs", jobs, "Page fetches in flight")->check(CLI::Range(1u, kMaxJobs))->capture_default_str();
  app.add_option("--service-jobs", serviceJobs, "Queries in flight per search service")
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  app.add_option("--sites", sites, "Home pages that share the partners")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  // Before any thread: the web is forked off.
  std::optional<tevrak::bench::WebProcess> web;
  try {
    web.emplace(partners, std::chrono::milliseconds(delayMilliseconds), sites);
  } catch (const std::exception& error) {
    std::cerr << "bench_audit: " << error.what() << "\n";
    return 1;
  }
  tevrak::testing::useHttpProxy(web->origin());
  tevrak::testing::useServiceHosts("baidu.bench.test", "google.bench.test", "prcode.bench.test");

  try {
    const tevrak::host::WebApplication application;
    RunRequest run;
    for (int site = 1; site <= sites; ++site) run.domains.push_back(tevrak::bench::benchSite(site));
    run.settings.jobs = jobs;
    run.settings.serviceJobs = serviceJobs;
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::vector<SiteAudit> audits = runAudits(application, run);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double auditCpu = cpuSeconds() - cpuBefore;
    const double webCpu = web->stop();
    const double perPartner = 1e3 / static_cast<double>(partners);  // a shared partner is checked once
    // Every site must have checked every partner and found it linking back,
    // or the time measures nothing.
    for (const SiteAudit& site : audits) {
      const bool complete = !site.error && site.audit.partners.size() == static_cast<std::size_t>(partners) &&
                            std::all_of(site.audit.partners.begin(), site.audit.partners.end(),
                                        [](const PartnerResult& partner) { return partner.verdict == Verdict::Ok; });
      if (!complete) {
        std::cerr << "bench_audit: the audit of " << site.audit.domain << " did not find every partner linking back\n";
        for (const PartnerResult& partner : site.audit.partners) {
          if (partner.verdict == Verdict::Ok) continue;
          // The first failure says why, as the report would.
          std::cerr << "  " << partner.link.host << ": " << verdictName(partner.verdict) << " "
                    << partner.fetch.failure.value_or("") << " baidu " << partner.baidu.value_or("-") << " kz "
                    << partner.kz.value_or("-");
          if (!partner.failures.empty()) std::cerr << " (" << partner.failures.front().description << ")";
          std::cerr << "\n";
          break;
        }
        return 1;
      }
    }
    const double critical = criticalPathSeconds(static_cast<std::size_t>(partners), static_cast<std::size_t>(sites),
                                                jobs, serviceJobs, delayMilliseconds / 1000.0);
    const double ratio = elapsed.count() / critical;
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "audit"},
                                  {"partners", partners},
                                  {"sites", sites},
                                  {"delayMilliseconds", delayMilliseconds},
                                  {"jobs", jobs},
                                  {"serviceJobs", serviceJobs},
                                  {"seconds", elapsed.count()},
                                  {"criticalPathSeconds", critical},
                                  {"ratio", ratio},
                                  {"auditCpuMillisecondsPerPartner", auditCpu * perPartner},
                                  {"webCpuMillisecondsPerPartner", webCpu * perPartner},
                                  {"peakResidentMiB", peakResidentMiB()}}
                       .dump()
                << "\n";
    } else {
      std::printf(
          "audit of %d sites x %d partners, every answer after %d ms, --jobs %u --service-jobs %u: %.2f s, "
          "critical path %.2f s, ratio %.2f, CPU per partner %.3f ms (the web's %.3f ms), peak memory %.0f MiB\n",
          sites, partners, delayMilliseconds, jobs, serviceJobs, elapsed.count(), critical, ratio,
          auditCpu * perPartner, webCpu * perPartner, peakResidentMiB());
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_audit: " << error.what() << "\n";
    return 1;
  }
}
