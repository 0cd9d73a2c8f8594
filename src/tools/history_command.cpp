// tevrak history DOMAIN: the audits of a site in the history, or one
// partner's timeline through them.
#include <iostream>

#include "automation/automation_error.h"
#include "automation/json_text.h"
#include "console/output_file.h"
#include "console/terminal_check.h"
#include "report/chart_words.h"
#include "report/history_page.h"
#include "report/history_report.h"
#include "report/report_language.h"
#include "report/series_json.h"
#include "report/sparkline.h"
#include "session/history_choice.h"
#include "session/site_input.h"
#include "tools/commands.h"

namespace tevrak::tools {

using report::tr;

namespace {

using report::auditsToJson;
using report::auditsToTable;
using report::timelineToJson;
using report::timelineToTable;

struct HistoryCommandOptions {
  std::string domain;
  std::string partner;
  std::string databaseFile;
  std::string htmlFile;
  // Limits only the site's series, and so its chart; the table of audits and a partner's timeline
  // do not use it.
  std::size_t last = history::kChartedAudits;
  bool json = false;
};

void printJson(const nlohmann::json& json) { std::cout << automation::jsonText(json, 2) << "\n"; }

// Two paths share one store: with a partner the timeline and the partner's series are shown,
// otherwise the site's audits and its series. Each path prints to standard output first and writes
// the HTML page last. The options are a copy, since the domain is replaced by its reduced form.
int runHistory(HistoryCommandOptions options) {
  try {
    // The site as the audit named it: http://Example.com/ is example.com.
    options.domain = session::siteDomainOf(options.domain);
    history::HistoryStore store = session::openExistingHistory(options.databaseFile);
    if (!options.partner.empty()) {
      const auto timeline = store.timeline(options.domain, options.partner);
      // An empty timeline is reported but is not an error. The run goes on, so that --json still
      // prints a document and --html still writes its page, and the exit status is that of
      // success.
      if (timeline.empty()) {
        std::cerr << "tevrak history: no audit of " << options.domain << " lists " << options.partner << "\n";
      }
      // Fetched once for its three uses: the "series" field, the sparklines and the page.
      const history::PartnerSeries series = store.partnerSeries(options.domain, options.partner);
      if (options.json) {
        nlohmann::json json = timelineToJson(options.domain, options.partner, timeline);
        json["series"] = report::partnerSeriesToJson(series);
        printJson(json);
      } else if (!timeline.empty()) {
        std::cout << timelineToTable(timeline);
        // Descriptor 1 is standard output. When it is piped or redirected only the table is
        // printed, so a program reading it meets no sparklines.
        if (console::isTerminal(1)) {
          const auto words = report::chartWords(report::currentLanguage());
          std::cout << "\n" << report::partnerSparklines(series, words);
        }
      }
      // A page that cannot be written changes the exit status only; what went to standard output
      // before it stays there.
      if (!options.htmlFile.empty() &&
          !console::writeOutputFile(options.htmlFile, report::partnerHistoryHtml(series))) {
        return kExitUsage;
      }
      return kExitSuccess;
    }
    const auto audits = store.audits(options.domain);
    // As with a partner, a site without audits gets a message on standard error, which keeps the
    // JSON on standard output parseable.
    if (audits.empty())
      std::cerr << "tevrak history: no audit of " << options.domain << " in " << store.file().string() << "\n";
    // The series is cut to the last audits asked for, while audits above holds the full list. With
    // --last 5 and eight recorded audits, the table has eight rows and the series covers five.
    const history::SiteSeries series = store.siteSeries(options.domain, options.last);
    if (options.json) {
      nlohmann::json json = auditsToJson(options.domain, audits);
      json["series"] = report::siteSeriesToJson(series, options.last);
      printJson(json);
    } else if (!audits.empty()) {
      std::cout << auditsToTable(audits);
    }
    // The page takes both the limited series and the full list of audits.
    if (!options.htmlFile.empty() &&
        !console::writeOutputFile(options.htmlFile, report::siteHistoryHtml(series, audits))) {
      return kExitUsage;
    }
    return kExitSuccess;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak history: " << error.description() << "\n";
    return kExitUsage;
  }
}

}  // namespace

CommandRunner addHistoryCommand(CLI::App& app) {
  // Owned jointly with the runner, so the fields CLI11 has bound by reference live until the
  // command has run.
  auto options = std::make_shared<HistoryCommandOptions>();
  CLI::App* command = app.add_subcommand("history", tr("List the audits of a site in the history"));
  command->footer(
      tr("Lists the recorded audits of DOMAIN, oldest first: date, partners, how many link back, are\n"
         "nofollow or failed, and how many changes each found since the one before. With --partner,\n"
         "one partner's findings in each audit instead, and on a terminal a sparkline of each figure.\n"
         "--html writes a page with the chart of the last audits (with --partner, of the partner's\n"
         "search counts, outbound links, snapshot age and failed audits); --json adds the chart's\n"
         "figures as \"series\".\n"
         "Example: tevrak history example.com --partner guqin.example --html guqin.html"));
  command->add_option("DOMAIN", options->domain, tr("The audited site's domain"))->required();
  command->add_option("--partner", options->partner, tr("Show this partner host's timeline"))->type_name("HOST");
  command->add_option("--db", options->databaseFile, tr("The history file (default as for tevrak audit)"))
      ->type_name("FILE");
  command->add_flag("--json", options->json, tr("Print JSON"));
  command->add_option("--html", options->htmlFile, tr("Also write a page with the chart"))->type_name("FILE");
  // The check admits 0 to 100000 and CLI11 refuses the rest during the parse, so runHistory does
  // not test the number again.
  command->add_option("--last", options->last, tr("The audits the site's chart and series show (0: every one)"))
      ->check(CLI::Range(std::size_t{0}, std::size_t{100000}))
      ->capture_default_str();
  return [options]() -> int { return runHistory(*options); };
}

}  // namespace tevrak::tools
