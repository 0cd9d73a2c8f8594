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
// With --no-search the search queries are never made: the audit fetches
// the home page, each partner page and its robots.txt and checks the link
// back, a link checker's work and ours beside it; its floor is then the
// home page and the page lane. With --web ORIGIN it runs against a bench
// web already serving there (bench_peer_web) instead of one of its own.
//
// Needs the component registered (scripts/setup, or TEVRAK_REGISTRY).
//   bench_audit [--partners N] [--delay MS] [--jobs N] [--service-jobs N] [--sites N] [--no-search]
//               [--web ORIGIN] [--json]
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "audit/audit_run.h"
#include "audit/local_task_runner.h"
#include "audit/partner_verdict.h"
#include "bench_web.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "pages_only_runner.h"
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
                           double answerSeconds, bool search) {
  const double harvest = answerSeconds * static_cast<double>((sites + jobs - 1) / jobs);
  const double pages = laneSeconds(partners, jobs, answerSeconds);
  if (!search) return harvest + pages;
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

// As the audit sets up its own worker pages.
void preparePage(tevrak::host::PageRunner& page) {
  page.page().requestSettings().maxBodyBytes = kDefaultMaxPageBytes;
  page.page().requestSettings().watchAnswers = true;
}

}  // namespace

int main(int argc, char** argv) {
  int partners = 100;
  int delayMilliseconds = 100;
  int sites = 1;
  unsigned jobs = kDefaultJobs;
  unsigned serviceJobs = kDefaultServiceJobs;
  bool search = true;
  std::string webOrigin;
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
  app.add_flag("!--no-search", search, "Make no search query: only the pages and the back-link check");
  app.add_option("--web", webOrigin, "A bench web already serving at this origin (http://127.0.0.1:PORT)");
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  // Before any thread: the web is forked off.
  std::optional<tevrak::bench::WebProcess> web;
  if (webOrigin.empty()) {
    try {
      web.emplace(partners, std::chrono::milliseconds(delayMilliseconds), sites);
    } catch (const std::exception& error) {
      std::cerr << "bench_audit: " << error.what() << "\n";
      return 1;
    }
    webOrigin = web->origin();
  }
  tevrak::testing::useHttpProxy(webOrigin);
  tevrak::testing::useServiceHosts("baidu.bench.test", "google.bench.test", "prcode.bench.test");

  try {
    const tevrak::host::WebApplication application;
    RunRequest run;
    for (int site = 1; site <= sites; ++site) run.domains.push_back(tevrak::bench::benchSite(site));
    run.settings.jobs = jobs;
    run.settings.serviceJobs = serviceJobs;
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<SiteAudit> audits;
    if (search) {
      audits = runAudits(application, run);
    } else {
      LocalTaskRunner local(application, LocalBounds{jobs, serviceJobs, {}}, preparePage);
      tevrak::bench::PagesOnlyRunner pagesOnly(local);
      audits = runAudits(application, run, {}, &pagesOnly);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double auditCpu = cpuSeconds() - cpuBefore;
    const double webCpu = web ? web->stop() : 0.0;
    const double perPartner = 1e3 / static_cast<double>(partners);  // a shared partner is checked once
    // Every site must have checked every partner and found it linking back,
    // or the time measures nothing.
    for (const SiteAudit& site : audits) {
      // Without the queries the verdict is left at "search refused": the
      // back link found by an anchor is what is asked then.
      const auto linksBack = [search](const PartnerResult& partner) {
        return search ? partner.verdict == Verdict::Ok : partner.backLink.value_or(false) && partner.backLinkAnchor;
      };
      const bool complete = !site.error && site.audit.partners.size() == static_cast<std::size_t>(partners) &&
                            std::all_of(site.audit.partners.begin(), site.audit.partners.end(), linksBack);
      if (!complete) {
        std::cerr << "bench_audit: the audit of " << site.audit.domain << " did not find every partner linking back\n";
        for (const PartnerResult& partner : site.audit.partners) {
          if (linksBack(partner)) continue;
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
                                                jobs, serviceJobs, delayMilliseconds / 1000.0, search);
    const double ratio = elapsed.count() / critical;
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "audit"},
                                  {"partners", partners},
                                  {"sites", sites},
                                  {"delayMilliseconds", delayMilliseconds},
                                  {"jobs", jobs},
                                  {"serviceJobs", serviceJobs},
                                  {"search", search},
                                  {"seconds", elapsed.count()},
                                  {"criticalPathSeconds", critical},
                                  {"ratio", ratio},
                                  {"auditCpuMillisecondsPerPartner", auditCpu * perPartner},
                                  // Unknown for a web of another process's.
                                  {"webCpuMillisecondsPerPartner",
                                   web ? nlohmann::json(webCpu * perPartner) : nlohmann::json(nullptr)},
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
