/*
 * Runs an audit session and turns what it reports into output and an exit code. While the session
 * runs, callbacks feed the progress display and, for JSON lines, print each partner's row; once it
 * is over, each site is shown in turn and a batch then gets the reports that cover its sites
 * together. A batch's JSON and CSV therefore wait for the end, while its tables come site by site.
 * An output that cannot be written makes the exit status worse but does not keep the remaining
 * sites from being shown.
 */
#include "console/audit_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "audit/partner_verdict.h"
#include "automation/json_text.h"
#include "automation/visible_text.h"
#include "console/activation_failure.h"
#include "console/interrupt_flag.h"
#include "console/output_file.h"
#include "console/progress_display.h"
#include "console/terminal_check.h"
#include "report/audit_report_csv.h"
#include "report/audit_report_html.h"
#include "report/audit_report_json.h"
#include "report/audit_report_table.h"
#include "report/batch_reports.h"
#include "report/home_page_words.h"
#include "report/report_language.h"

namespace tevrak::console {

using audit::AuditResult;
using audit::PartnerResult;
using audit::RunProgress;
using report::fill;
using report::tr;
using session::ExitStatus;
using session::SiteOutcome;

using automation::jsonText;

namespace {

// The partner rows as JSON lines, each written whole as soon as it is
// complete, for a pipe that reads them as they come; with a history, each
// with its changes since the last audit, so that the pipe can alert on them.
void printJsonLine(const std::string& domain, const PartnerResult& partner, std::chrono::sys_days auditDay,
                   const history::SessionHistory* history) {
  nlohmann::json row = report::partnerToJson(partner, auditDay);
  row["site"] = domain;
  if (history) {
    nlohmann::json kinds = nlohmann::json::array();
    for (history::ChangeKind kind : history->rowChanges(partner, history::millisecondsNow())) {
      kinds.push_back(history::changeName(kind));
    }
    row["changes"] = std::move(kinds);
  }
  std::cout << jsonText(row, -1) << "\n" << std::flush;
}

// The callbacks hold references to the locals here, so the observer must not outlive this call.
// The interrupt flag covers the run alone: by the time the results are printed, the previous
// SIGINT handler is back.
session::SessionOutcome runWithProgress(session::AuditSession& audit, const AuditOutputs& outputs) {
  const InterruptFlag interrupt;
  ProgressDisplay progress(std::cerr, isTerminal(STDERR_FILENO) ? ProgressStyle::Bar : ProgressStyle::Lines);
  const std::vector<std::string>& domains = audit.domains();
  const bool many = domains.size() > 1;
  // Taken once, so that the rows of a run that passes midnight are all worked out for the same
  // day.
  const auto auditDay = audit::localDay(std::chrono::system_clock::now());
  session::SessionObserver observer;
  observer.run.started = [&](const RunProgress& at) { progress.start(at.partners, at.calls); };
  observer.run.callDone = [&](const RunProgress& at) { progress.callsDone(at.callsDone, at.calls); };
  observer.run.pageJudged = [&](std::size_t, const audit::PartnerLink&, const audit::BackLinkJudgment& judgment) {
    // An undecided judgment counts as no link back, and so does a positive one without an anchor.
    progress.pageJudged(judgment.backLink.value_or(false) && judgment.backLinkAnchor);
  };
  observer.run.partnerDone = [&](std::size_t site, const PartnerResult& partner, const RunProgress& at) {
    const std::string& domain = domains[site];
    progress.partnerDone(partner, at.partnersDone, at.partners, many ? domain : std::string_view());
    // The history is looked up by the same site index as the domain; when there is none, the row
    // has no changes key.
    if (outputs.format == AuditFormat::JsonLines) printJsonLine(domain, partner, auditDay, audit.history(site));
  };
  observer.run.stopRequested = [&] { return interrupt.raised(); };
  observer.log = [](const std::string& line) { std::cerr << line << "\n"; };
  observer.problem = [](const std::string& line) { std::cerr << "tevrak: " << line << "\n"; };
  session::SessionOutcome outcome = audit.run(host::WebApplication(), observer);
  // Takes the bar off the terminal before the caller prints the results.
  progress.finish();
  return outcome;
}

void printResult(const AuditResult& result, const AuditOutputs& outputs,
                 const history::AuditChanges* changes = nullptr) {
  switch (outputs.format) {
    case AuditFormat::Json:
      std::cout << jsonText(report::auditToJson(result, changes), 2) << "\n";
      return;
    case AuditFormat::Csv:
      std::cout << report::auditToCsv(result, outputs.order, changes);
      return;
    case AuditFormat::JsonLines:
      return;  // each row went out as it was complete
    case AuditFormat::Table:
      break;
  }
  report::TableOptions table;
  table.colour = wantsColour() ? report::Colour::On : report::Colour::Off;
  table.order = outputs.order;
  table.changes = changes;
  // An empty width leaves cells whole. So --wide wins over a given width, a width of 100 wins over
  // a 120-column terminal, and a pipe without either gets whole cells.
  if (!outputs.wide) table.width = outputs.width ? outputs.width : terminalWidth(STDOUT_FILENO);
  std::cout << report::auditToTable(result, table);
}

// The site's HTML report, when one is asked for; false when it cannot be written.
bool writeSiteHtml(const AuditResult& result, const AuditOutputs& outputs, const history::AuditChanges* changes,
                   const history::SiteSeries* trend = nullptr) {
  if (!outputs.htmlFile) return true;
  const std::filesystem::path file =
      outputs.batch ? *outputs.htmlFile / report::reportFileName(result.domain) : *outputs.htmlFile;
  report::HtmlOptions html;
  html.order = outputs.order;
  html.changes = changes;
  html.trend = trend;
  return writeOutputFile(file, report::auditToHtml(result, html));
}

// A home page that gave no page is the site's failure, said in every format.
bool showFailedSite(const AuditResult& result, const std::string& line, const AuditOutputs& outputs) {
  // Standard error says it too, for a run whose output goes elsewhere.
  std::string error = automation::visibleText(line);
  // The line follows a prefix, so a leading capital is lowered: 'H' becomes 'h'. Only A to Z are
  // touched, which leaves the first byte of a non-ASCII letter intact.
  if (!error.empty() && error[0] >= 'A' && error[0] <= 'Z') error[0] = static_cast<char>(error[0] - 'A' + 'a');
  std::cerr << "tevrak: " << error << "\n";
  // standardOutputWritten reads errno for its reason, and the writes to standard error above may
  // have left a value there.
  errno = 0;
  if (outputs.format == AuditFormat::JsonLines) {
    const nlohmann::json row = {{"site", result.domain}, {"homePageFailure", report::homePageFailureJson(result)}};
    std::cout << jsonText(row, -1) << "\n";
  } else if (!outputs.batch || outputs.format == AuditFormat::Table) {
    // A batch in JSON or CSV gets this site from showBatch instead.
    printResult(result, outputs);
  }
  // Checked before the HTML is written, while errno still belongs to the printing; the HTML is
  // tried even when the printing failed.
  const bool written = standardOutputWritten();
  return writeSiteHtml(result, outputs, nullptr) && written;
}

// The single site's outputs as they always were; for a batch, the table
// and the site's HTML report, the rest being written for all sites at the
// end. False when one of them cannot be written.
bool showSite(const SiteOutcome& outcome, const AuditOutputs& outputs) {
  const AuditResult& result = outcome.site.audit;
  if (outcome.site.error) {
    // There is no table or HTML page for such a site. True means only that no output failed; the
    // exit code already starts from the session's status.
    std::cerr << "getLinks " << result.domain << ": " << outcome.site.error->errorLine() << "\n";
    return true;
  }
  if (result.homePageFailure) return showFailedSite(result, *outcome.failure, outputs);
  const history::AuditChanges* found = outcome.changes ? &*outcome.changes : nullptr;
  const bool printedAtTheEnd = outputs.batch && outputs.format != AuditFormat::Table;
  errno = 0;
  if (outputs.format != AuditFormat::JsonLines && !printedAtTheEnd) printResult(result, outputs, found);
  // For JSON lines this catches a row that failed during the run, as a failed stream stays failed.
  const bool written = standardOutputWritten();
  return writeSiteHtml(result, outputs, found, outcome.trend ? &*outcome.trend : nullptr) && written;
}

// The reports of a batch that cover every site: the summary under the
// tables, the one JSON document or CSV, the index of the HTML reports.
bool showBatch(const std::vector<SiteOutcome>& sites, const AuditOutputs& outputs) {
  // The entries point into sites, which must stay in place until the reports are built.
  std::vector<report::BatchSite> batch;
  for (const SiteOutcome& outcome : sites) {
    report::BatchSite site;
    site.audit = &outcome.site.audit;
    site.failure = outcome.failure;
    site.changes = outcome.changes ? &*outcome.changes : nullptr;
    // Must agree with writeSiteHtml on the file's name, and leaves out a site that failed
    // otherwise than by its home page, as showSite writes no page for a getLinks error.
    if (outputs.htmlFile && (!site.failure || site.audit->homePageFailure)) {
      site.reportFile = report::reportFileName(outcome.site.audit.domain);
    }
    batch.push_back(std::move(site));
  }
  errno = 0;
  switch (outputs.format) {
    case AuditFormat::Table:
      std::cout << "\n" << report::batchSummaryText(batch);
      break;
    case AuditFormat::Json:
      std::cout << jsonText(report::batchToJson(batch), 2) << "\n";
      break;
    case AuditFormat::Csv: {
      std::vector<report::CsvSite> rows;
      for (const report::BatchSite& site : batch) {
        if (!site.failure || site.audit->homePageFailure) rows.push_back({site.audit, site.changes});
      }
      std::cout << report::sitesToCsv(rows, outputs.order);
      break;
    }
    case AuditFormat::JsonLines:
      break;
  }
  if (!standardOutputWritten()) return false;
  if (outputs.htmlFile) return writeOutputFile(*outputs.htmlFile / "index.html", report::batchIndexHtml(batch));
  return true;
}

}  // namespace

int runAuditWithOutputs(session::SessionRequest request, const AuditOutputs& outputs) {
  request.wantTrend = outputs.htmlFile.has_value();
  // An optional, so that only the construction is inside the try while the session lives on after
  // it.
  std::optional<session::AuditSession> audit;
  try {
    audit.emplace(std::move(request));
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return exitCode(ExitStatus::Usage);
  }
  if (outputs.batch && outputs.htmlFile) {
    std::error_code error;
    // Made before the run, so that an impossible folder is found before the fetching starts. A
    // folder that already exists is no error.
    std::filesystem::create_directories(*outputs.htmlFile, error);
    if (error) {
      std::cerr << fill(tr("tevrak: cannot write %1"), {outputs.htmlFile->string()}) << ": " << error.message() << "\n";
      return exitCode(ExitStatus::Usage);
    }
  }
  const session::SessionOutcome outcome = runWithProgress(*audit, outputs);
  if (outcome.activationFailure) {
    std::cerr << activationFailureText("tevrak", outcome.activationFailure->description()) << "\n";
    return exitCode(ExitStatus::Usage);
  }
  if (outcome.sites.empty()) return exitCode(outcome.status);  // Redis could not be used
  ExitStatus status = outcome.status;
  for (const SiteOutcome& site : outcome.sites) {
    if (!showSite(site, outputs)) status = session::worse(status, ExitStatus::Usage);
  }
  if (outputs.batch && !outcome.sites.empty() && !showBatch(outcome.sites, outputs)) {
    status = session::worse(status, ExitStatus::Usage);
  }
  // Told after the outputs, so the partners already done are shown. This code replaces whatever
  // status the outputs led to.
  if (outcome.runnerFailure) {
    std::cerr << "tevrak: " << outcome.runnerFailure->description() << "; " << outcome.notChecked
              << " partners were not checked\n";
    return exitCode(ExitStatus::AutomationError);
  }
  return exitCode(status);
}

}  // namespace tevrak::console
