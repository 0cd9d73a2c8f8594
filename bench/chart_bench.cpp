// What drawing the history's charts costs: the site's chart of 1,000
// audits of 100 partners and a partner's chart of 1,000 audits, from
// series in memory; with --history-file (a history that bench_history
// wrote), also reading the site's series from it and drawing it, as
// `tevrak history --html` and the server's site page do.
//
//   bench_charts [--audits N] [--history-file FILE --domain D] [--json]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "history/history_store.h"
#include "report/chart_words.h"
#include "report/partner_chart.h"
#include "report/site_chart.h"

namespace {

using namespace tevrak;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs work nine times and returns the fifth shortest time, times[4] after sorting, so a slow
// first run or a single interruption does not shift the result. Work must be repeatable, since
// whatever it assigns is left from the last run.
template <typename Work>
double medianSeconds(Work work) {
  std::vector<double> times;
  for (int run = 0; run < 9; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(secondsSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// audits audits of 100 partners a day apart, their verdicts shifting.
history::SiteSeries siteSeriesOf(int audits) {
  history::SiteSeries series{"bench-home.example", {}};
  for (int day = 0; day < audits; ++day) {
    history::SiteMoment moment;
    moment.auditId = day + 1;
    // Milliseconds, a day being 86,400,000 of them. The LL suffix makes the product 64-bit: in a
    // 32-bit int it would overflow from day 25 on, at 2,160,000,000.
    moment.started = 1'700'000'000'000 + day * 86'400'000LL;
    moment.partners = 100;
    for (std::size_t stack = 0; stack + 1 < history::kSeriesStacks; ++stack) {
      // Each stack runs through 0 to 6 and starts one step further along than the stack before it,
      // so neighbouring audits differ. The loop stops short of the last stack.
      moment.stacks[stack] = static_cast<std::int64_t>((day + static_cast<int>(stack)) % 7);
    }
    std::int64_t others = 0;
    for (std::size_t stack = 0; stack + 1 < history::kSeriesStacks; ++stack) others += moment.stacks[stack];
    const std::size_t ok = static_cast<std::size_t>(audit::Verdict::Ok);
    // The Ok stack takes whatever the others leave of the 100 partners. The sum above already
    // includes Ok's own first value, so that is added back: with a sum of 20, of which 3 are Ok,
    // Ok becomes 83 and the remaining 17 make up the 100.
    moment.stacks[ok] = 100 - others + moment.stacks[ok];
    // Between 0 and 4 fewer than the Ok partners, so the two values coincide only on each fifth
    // day.
    moment.followedBack = moment.stacks[ok] - day % 5;
    series.audits.push_back(moment);
  }
  return series;
}

// Gives each figure a cycle of its own length, so that rises, falls and jumps land on different
// days. The points are a day apart, as in the site's series.
history::PartnerSeries partnerSeriesOf(int audits) {
  history::PartnerSeries series{"bench-home.example", "partner-1.bench.test", {}};
  for (int day = 0; day < audits; ++day) {
    history::PartnerPoint point;
    point.auditId = day + 1;
    point.started = 1'700'000'000'000 + day * 86'400'000LL;
    point.checked = true;
    // Days 0, 17, 34 and so on are failed; such a point still carries the other figures.
    point.failed = day % 17 == 0;
    // Left unassigned on days 0, 11, 22 and so on, so the series has points without this figure.
    if (day % 11 != 0) point.baidu = 1000 + day * 3;
    // Falls from 500 to 451 over fifty days, then jumps back to 500.
    point.google = 500 - day % 50;
    point.outbound = 40 + day % 9;
    point.snapshotAgeDays = day % 12;
    series.points.push_back(point);
  }
  return series;
}

}  // namespace

int main(int argc, char** argv) {
  int audits = 1000;
  std::string historyFile;
  std::string domain = "bench-home.example";
  bool json = false;
  CLI::App app{"bench_charts: what drawing the history's charts costs"};
  app.add_option("--audits", audits, "Audits in the series")->check(CLI::Range(1, 100000))->capture_default_str();
  app.add_option("--history-file", historyFile, "Also read the site's series from this history");
  app.add_option("--domain", domain, "The site of that history")->capture_default_str();
  app.add_flag("--json", json, "Print one JSON object");
  // On a bad option or --help this macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);
  try {
    const auto words = report::chartWords(report::ReportLanguage::English);
    const history::SiteSeries site = siteSeriesOf(audits);
    const history::PartnerSeries partner = partnerSeriesOf(audits);
    std::size_t bytes = 0;
    // Both charts are drawn in each timed run; the series were built before, so making them is not
    // counted.
    const double drawSeconds = medianSeconds(
        [&] { bytes = report::siteChartSvg(site, words).size() + report::partnerChartSvg(partner, words).size(); });
    // Stays empty without --history-file, and both forms of output test it before printing
    // anything about the reading.
    std::optional<double> readAndDrawSeconds;
    std::size_t readAudits = 0;
    if (!historyFile.empty()) {
      // Opened once, outside the timed work: each run below pays for reading the series and
      // drawing it, not for opening the file.
      history::HistoryStore store = history::HistoryStore::open(historyFile);
      readAndDrawSeconds = medianSeconds([&] {
        const history::SiteSeries read = store.siteSeries(domain, 0);
        readAudits = read.audits.size();
        bytes = report::siteChartSvg(read, words).size();
      });
    }
    if (json) {
      nlohmann::json out{{"benchmark", "charts"},
                         {"audits", audits},
                         {"partners", 100},
                         {"drawSeconds", drawSeconds},
                         {"svgBytes", bytes}};
      if (readAndDrawSeconds) {
        out["readAndDrawSeconds"] = *readAndDrawSeconds;
        out["readAudits"] = readAudits;
      }
      std::cout << out.dump() << "\n";
    } else {
      // The text shows milliseconds, while the JSON keeps seconds.
      std::printf("drawing the site's and a partner's charts of %d audits: %.1f ms\n", audits, drawSeconds * 1000);
      if (readAndDrawSeconds) {
        std::printf("reading %zu audits' series from the history and drawing the site's chart: %.1f ms\n", readAudits,
                    *readAndDrawSeconds * 1000);
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_charts: " << error.what() << "\n";
    return 1;
  }
}
