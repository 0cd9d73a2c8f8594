// What the history costs: recording an audit of many partners (1,000 by
// default) against the time of that audit on a local web that answers at
// once, and the reading side, a history of many audits (1,000 of 100
// partners by default) written to a file for `tevrak history` to be timed
// on (run_bench.py times the whole process).
//
// Needs the component registered (scripts/setup, or TEVRAK_REGISTRY).
//   bench_history [--partners N] [--audits N] [--history-file FILE] [--json]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "audit/audit_run.h"
#include "bench_web.h"
#include "history/audit_recording.h"
#include "history/change_recording.h"
#include "history/history_store.h"
#include "host/web_application.h"
#include "localweb/sample_web_server.h"
#include "testing/sample_web_environment.h"
#include "testing/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace tevrak;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Records the same audit several times into one history, each compared
// with the one before; the median time of one recording.
double recordingSeconds(const audit::AuditResult& result, const audit::AuditRequest& request, const fs::path& file) {
  history::HistoryStore store = history::HistoryStore::open(file);
  std::vector<double> times;
  for (int run = 0; run < 7; ++run) {
    const auto start = Clock::now();
    history::AuditRecord audit = history::recordOf(result, request, 1000 * run, 1000 * run + 500, "bench");
    history::recordWithChanges(store, audit);
    times.push_back(secondsSince(start));
  }
  return median(times);
}

// audits audits of the same result's first partners, a day apart.
void writeLongHistory(const audit::AuditResult& result, const audit::AuditRequest& request, int audits,
                      std::size_t partners, const fs::path& file) {
  fs::remove(file);
  history::HistoryStore store = history::HistoryStore::open(file);
  audit::AuditResult shorter = result;
  shorter.partners.resize(std::min(partners, shorter.partners.size()));
  for (int day = 0; day < audits; ++day) {
    const history::Milliseconds started = 1'700'000'000'000 + day * 86'400'000LL;
    history::AuditRecord audit = history::recordOf(shorter, request, started, started + 60'000, "bench");
    history::recordWithChanges(store, audit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int partners = 1000;
  int audits = 1000;
  std::size_t partnersPerListedAudit = 100;
  std::string historyFile;
  bool json = false;
  CLI::App app{"bench_history: what recording and listing the audit history cost"};
  app.add_option("--partners", partners, "Partners of the audit that is recorded")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--audits", audits, "Audits in the history written for listing")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--history-file", historyFile, "Where to write that history (default: not written)");
  app.add_flag("--json", json, "Print one JSON object");
  CLI11_PARSE(app, argc, argv);

  const localweb::SampleWebServer server(bench::benchWeb(partners, std::chrono::milliseconds(0)));
  testing::useHttpProxy(server.origin());
  testing::useServiceHosts("baidu.bench.test", "google.bench.test", "prcode.bench.test");
  try {
    const host::WebApplication application;
    audit::AuditRequest request;
    request.domain = bench::kBenchHome;
    const auto start = Clock::now();
    std::vector<audit::SiteAudit> sites = audit::runAudits(application, {{request.domain}, request});
    if (sites.front().error) throw *sites.front().error;
    const audit::AuditResult result = std::move(sites.front().audit);
    const double auditSeconds = secondsSince(start);
    if (result.partners.size() != static_cast<std::size_t>(partners)) {
      std::cerr << "bench_history: the audit did not check every partner\n";
      return 1;
    }
    const testing::TemporaryFolder scratch("bench-history");
    const double recordSeconds = recordingSeconds(result, request, scratch.path() / "history.sqlite");
    if (!historyFile.empty()) writeLongHistory(result, request, audits, partnersPerListedAudit, historyFile);
    if (json) {
      std::cout << nlohmann::json{{"benchmark", "history"},
                                  {"partners", partners},
                                  {"auditSeconds", auditSeconds},
                                  {"recordSeconds", recordSeconds},
                                  {"audits", audits},
                                  {"partnersPerListedAudit", partnersPerListedAudit}}
                       .dump()
                << "\n";
    } else {
      std::printf("audit of %d partners on a local web: %.3f s; recording it: %.1f ms (%.2f%%)\n", partners,
                  auditSeconds, recordSeconds * 1000, 100 * recordSeconds / auditSeconds);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_history: " << error.what() << "\n";
    return 1;
  }
}
