/*
 * Runs one audit over one or more sites and turns the findings into output and an exit status.
 * Histories, the batch's HTML folder and the Redis runner are set up first, so that a set-up error
 * ends the command before a partner is checked. While the audit runs, observer callbacks drive the
 * progress display and print the JSON Lines rows. Afterwards each site is recorded, printed,
 * notified and written as HTML in turn, a batch gets its joint reports, and the sites' statuses
 * are reduced to one. Sites, histories and outcomes are parallel vectors, matched by index alone.
 */
#include "tools/audit_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>

#include "audit/audit_run.h"
#include "audit/partner_verdict.h"
#include "audit/report/audit_report_csv.h"
#include "audit/report/audit_report_html.h"
#include "audit/report/audit_report_json.h"
#include "audit/report/audit_report_table.h"
#include "audit/report/batch_reports.h"
#include "audit/report/change_report.h"
#include "audit/report/home_page_words.h"
#include "audit/report/report_language.h"
#include "automation/visible_text.h"
#include "distributed/redis_task_runner.h"
#include "history/session_history.h"
#include "interface/friend_link_identity.h"
#include "notify/webhook_post.h"
#include "tools/activation_failure.h"
#include "tools/commands.h"
#include "tools/history_options.h"
#include "tools/interrupt_flag.h"
#include "tools/progress_display.h"
#include "tools/terminal_check.h"

namespace tevrak::tools {

using audit::AuditRequest;
using audit::AuditResult;
using audit::PartnerResult;
using audit::RunObserver;
using audit::RunProgress;
using audit::RunRequest;
using audit::SiteAudit;
using audit::report::auditToCsv;
using audit::report::auditToHtml;
using audit::report::auditToJson;
using audit::report::auditToTable;
using audit::Verdict;
using audit::kVerdicts;
using audit::report::Colour;
using audit::report::fill;
using audit::report::HtmlOptions;
using audit::report::TableOptions;
using audit::report::tr;

namespace {

// The partner rows as JSON lines, each written whole as soon as it is
// complete, for a pipe that reads them as they come; with a history, each
// with its changes since the last audit, so that the pipe can alert on them.
void printJsonLine(const std::string& domain, const PartnerResult& partner, std::chrono::sys_days auditDay,
                   const history::SessionHistory* history) {
  nlohmann::json row = audit::report::partnerToJson(partner, auditDay);
  row["site"] = domain;
  if (history) {
    nlohmann::json kinds = nlohmann::json::array();
    // The row is compared while the audit still runs, before recordAudit stores this audit, so the
    // changes are against what the history held beforehand.
    for (history::ChangeKind kind : history->rowChanges(partner, history::millisecondsNow())) {
      kinds.push_back(history::changeName(kind));
    }
    row["changes"] = std::move(kinds);
  }
  // An indent of -1 keeps the row on one line, and the replace handler puts U+FFFD for invalid
  // UTF-8, where the default handler would throw in the middle of the output. The flush hands each
  // row to the pipe at once.
  std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
}

// Wires a RunObserver to the progress display and, for JSON Lines, to standard output, then runs
// the audit to its end. The lambdas capture locals by reference, which holds because runAudits is
// called and returns within this function. Both run.domains and histories are indexed by the site
// number the observer receives, so they must have the same length and order.
std::vector<SiteAudit> auditWithProgress(const host::WebApplication& application, const RunRequest& run,
                                         const AuditOutputs& outputs, audit::TaskRunner* runner,
                                         const std::vector<std::optional<history::SessionHistory>>& histories) {
  const InterruptFlag interrupt;
  ProgressDisplay progress(std::cerr, isTerminal(STDERR_FILENO) ? ProgressStyle::Bar : ProgressStyle::Lines);
  const bool many = run.domains.size() > 1;
  // Taken once before the run, so that every JSON row is dated by the same day even when the audit
  // passes midnight.
  const auto auditDay = audit::localDay(std::chrono::system_clock::now());
  RunObserver observer;
  observer.started = [&](const RunProgress& at) { progress.start(at.partners, at.calls); };
  observer.callDone = [&](const RunProgress& at) { progress.callsDone(at.callsDone, at.calls); };
  observer.pageJudged = [&](std::size_t, const audit::PartnerLink&, const audit::BackLinkJudgment& judgment) {
    // A judgment without a back-link answer counts as no link, and a link counts here only when
    // its anchor is set too.
    progress.pageJudged(judgment.backLink.value_or(false) && judgment.backLinkAnchor);
  };
  observer.partnerDone = [&](std::size_t site, const PartnerResult& partner, const RunProgress& at) {
    const std::string& domain = run.domains[site];
    progress.partnerDone(partner, at.partnersDone, at.partners, many ? domain : std::string_view());
    if (outputs.format == AuditFormat::JsonLines) {
      printJsonLine(domain, partner, auditDay, histories[site] ? &*histories[site] : nullptr);
    }
  };
  // Ctrl-C only raises a flag that the run polls here, so the audit can end in order and still
  // hand back its results.
  observer.stopRequested = [&] { return interrupt.raised(); };
  std::vector<SiteAudit> sites = runAudits(application, run, observer, runner);
  // Closes the display before the caller writes its own messages to the same standard error.
  progress.finish();
  return sites;
}

// Prints one site's result in the chosen format. The returns inside the switch leave only the
// table to the code below it. A null changes pointer means that no recorded comparison is at hand.
void printResult(const AuditResult& result, const AuditOutputs& outputs,
                 const history::AuditChanges* changes = nullptr) {
  switch (outputs.format) {
    case AuditFormat::Json:
      std::cout << auditToJson(result, changes).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      return;
    case AuditFormat::Csv: std::cout << auditToCsv(result, outputs.order, changes); return;
    case AuditFormat::JsonLines: return;  // each row went out as it was complete
    case AuditFormat::Table: break;
  }
  TableOptions table;
  table.colour = wantsColour() ? Colour::On : Colour::Off;
  table.order = outputs.order;
  table.changes = changes;
  // With wide set, the table's width stays at its default. Otherwise a width given in outputs wins
  // over the terminal's.
  if (!outputs.wide) table.width = outputs.width ? outputs.width : terminalWidth(STDOUT_FILENO);
  std::cout << auditToTable(result, table);
}

// Why a write failed (errno), with a full disk said in so many words; empty
// when no reason is known.
std::string writeFailure(int error) {
  if (error == 0) return "";
  if (error == ENOSPC || error == EDQUOT) return std::string(": ") + tr("the disk is full");
  return ": " + std::generic_category().message(error);
}

// Flushes what was printed; false after saying why when it could not be
// written (once: later calls only return false). Called right after
// printing, while errno still tells of the write that failed.
bool standardOutputWritten() {
  // Nothing here clears the stream's error state, so after one failed write each later flush fails
  // as well. The flag keeps a batch of many sites from repeating the message.
  static bool told = false;
  if (std::cout.flush()) return true;
  // Copied before anything is written to standard error, since that output may change errno.
  const int error = errno;
  if (!told) std::cerr << fill(tr("tevrak: cannot write %1"), {tr("the standard output")}) << writeFailure(error) << "\n";
  told = true;
  return false;
}

// Replaces the file's content with the text. Both outcomes are told on standard error, so standard
// output holds nothing but the report.
bool writeFile(const std::filesystem::path& file, const std::string& text) {
  // Library calls do not reset errno on success, so an older error could otherwise be given as the
  // reason for this failure.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Text still in the buffer reaches the file only on closing, so the stream is tested after it. A
  // disk that fills up at that point would go unnoticed by an earlier test.
  out.close();
  if (!out) {
    const int error = errno;
    std::cerr << fill(tr("tevrak: cannot write %1"), {file.string()}) << writeFailure(error) << "\n";
    return false;
  }
  std::cerr << fill(tr("wrote %1"), {file.string()}) << "\n";
  return true;
}

// Both pointers may be null: changes when nothing was recorded, trend when there is no history or
// its series could not be read.
std::string htmlOf(const AuditResult& result, const AuditOutputs& outputs, const history::AuditChanges* changes,
                   const history::SiteSeries* trend) {
  HtmlOptions html;
  html.order = outputs.order;
  html.changes = changes;
  html.trend = trend;
  return auditToHtml(result, html);
}

// The site's recent audits for the report's chart; none when the history
// cannot give them (the report goes out without its chart).
std::optional<history::SiteSeries> trendOf(history::SessionHistory& history, const std::string& domain) {
  try {
    return history.store().siteSeries(domain, history::kChartedAudits);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return std::nullopt;
  }
}

// Opened before the audit, so that a history that cannot be used stops the
// command before any partner is checked. False after printing why.
bool openHistory(const std::string& domain, const HistoryOptions& options, std::optional<history::SessionHistory>& history) {
  try {
    // Without a history file the optional stays empty and the call still succeeds. Later code
    // therefore tests the optional itself to learn whether a history is kept.
    if (const auto file = historyFileOf(options)) history.emplace(*file, options.since, domain);
    return true;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return false;
  }
}

// Stores the audit and returns its changes. An empty return means that recording failed and the
// reason was printed; finishSite turns that into kExitUsage but still gives out the report.
std::optional<history::AuditChanges> recordAudit(history::SessionHistory& history, const AuditResult& result,
                                                 const AuditRequest& request, history::Milliseconds started) {
  try {
    history::AuditChanges changes = history.record(result, request, started, history::millisecondsNow());
    std::cerr << "recorded in " << history.file().string() << "\n";
    return changes;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return std::nullopt;
  }
}

// A hook that fails is reported and the audit goes on.
void notifyChanges(const std::string& url, const AuditResult& result, const history::AuditChanges& changes) {
  // An audit without changes posts nothing, so the hook hears only of news.
  if (url.empty() || changes.changes.empty()) return;
  const std::string body =
      audit::report::changeNotice(changes, result.domain).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // A value returned here is the failure's text; an empty optional means the notice went out. The
  // message shows the address in its redacted form, and the exit status is not touched.
  if (const auto failure = notify::postToWebhook(url, body)) {
    std::cerr << "tevrak: the notice to " << notify::redactedWebhookUrl(url) << " failed: " << *failure << "\n";
  }
}

// True when at least one partner has a verdict listed in failOn. An empty list never matches.
bool needsAttention(const AuditResult& result, const std::vector<Verdict>& failOn) {
  for (const PartnerResult& partner : result.partners) {
    if (std::find(failOn.begin(), failOn.end(), partner.verdict) != failOn.end()) return true;
  }
  return false;
}

// What one site of the run came to, for the reports of a batch and the
// exit status.
struct SiteOutcome {
  // Changes are set only when the audit was recorded. A failure is set when getLinks failed or the
  // home page gave no page. finishBatch points into these objects, so they must stay in place
  // while it works.
  int status = kExitSuccess;
  std::optional<history::AuditChanges> changes;
  std::optional<std::string> failure;
};

// For a batch, htmlFile names a folder and the site gets its own file in it; otherwise it names
// the file itself. A failed write overwrites the status already set: a site at
// kExitAutomationError (1) leaves here with kExitUsage (2).
void writeSiteHtml(const AuditResult& result, const AuditOutputs& outputs, const history::AuditChanges* changes,
                   SiteOutcome& outcome, const history::SiteSeries* trend = nullptr) {
  if (!outputs.htmlFile) return;
  const std::filesystem::path file =
      outputs.batch ? *outputs.htmlFile / audit::report::reportFileName(result.domain) : *outputs.htmlFile;
  if (!writeFile(file, htmlOf(result, outputs, changes, trend))) outcome.status = kExitUsage;
}

// A home page that gave no page is the site's failure, said in every
// format; nothing is recorded, since no partner was read.
SiteOutcome finishFailedSite(const AuditResult& result, const AuditOutputs& outputs) {
  // The caller must have seen that homePageFailure is set, since it is dereferenced without a
  // test.
  SiteOutcome outcome;
  const std::string line = audit::report::homePageFailureLine(result.domain, *result.homePageFailure);
  outcome.failure = line;
  outcome.status = kExitAutomationError;
  // Standard error says it too, for a run whose output goes elsewhere.
  std::string error = automation::visibleText(line);
  // The line follows a "tevrak: " prefix, so a leading capital is lowered. Only ASCII A to Z is
  // touched, which leaves a text that begins with a multi-byte UTF-8 character whole. The failure
  // kept in the outcome retains its capital.
  if (!error.empty() && error[0] >= 'A' && error[0] <= 'Z') error[0] = static_cast<char>(error[0] - 'A' + 'a');
  std::cerr << "tevrak: " << error << "\n";
  if (outputs.format == AuditFormat::JsonLines) {
    // Partner rows are printed as partners complete, so a site that read none would be missing
    // from the stream without this row.
    const nlohmann::json row = {{"site", result.domain}, {"homePageFailure", audit::report::homePageFailureJson(result)}};
    std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else if (!outputs.batch || outputs.format == AuditFormat::Table) {
    printResult(result, outputs);
  }
  // A write that failed is not reported here. The stream keeps its error state, and the later
  // standardOutputWritten calls find it.
  std::cout << std::flush;
  writeSiteHtml(result, outputs, nullptr, outcome);
  return outcome;
}

// The single site's outputs as they always were; for a batch, the table
// and the site's HTML report, the rest being written for all sites at the
// end.
SiteOutcome finishSite(SiteAudit& site, const AuditRequest& request, const AuditOutputs& outputs,
                       std::optional<history::SessionHistory>& history, history::Milliseconds started) {
  SiteOutcome outcome;
  const AuditResult& result = site.audit;
  // A getLinks error leaves nothing to print, record or write as HTML, so the site ends here with
  // only its failure text and status.
  if (site.error) {
    std::cerr << "getLinks " << result.domain << ": " << site.error->errorLine() << "\n";
    outcome.failure = site.error->description();
    outcome.status = kExitAutomationError;
    return outcome;
  }
  if (result.homePageFailure) return finishFailedSite(result, outputs);
  // Each site is recorded with a copy of the shared request that carries its own domain.
  AuditRequest siteRequest = request;
  siteRequest.domain = result.domain;
  // Recording comes before all output, because the table, the notice and the HTML report show the
  // changes it returns.
  if (history) outcome.changes = recordAudit(*history, result, siteRequest, started);
  const history::AuditChanges* found = outcome.changes ? &*outcome.changes : nullptr;
  const bool printedAtTheEnd = outputs.batch && outputs.format != AuditFormat::Table;
  // standardOutputWritten reads errno after the printing, so an older value must not survive until
  // then.
  errno = 0;
  if (outputs.format != AuditFormat::JsonLines && !printedAtTheEnd) printResult(result, outputs, found);
  if (!standardOutputWritten()) outcome.status = kExitUsage;
  if (outcome.changes) notifyChanges(outputs.notifyUrl, result, *outcome.changes);
  // Read after the recording, and only when that succeeded, so the series is not asked of a
  // history that has just failed.
  const auto trend = history && outcome.changes ? trendOf(*history, result.domain) : std::nullopt;
  writeSiteHtml(result, outputs, found, outcome, trend ? &*trend : nullptr);
  if (history && !outcome.changes) outcome.status = kExitUsage;
  // An output or history error stands as it is; interruption and attention are looked at only when
  // all of that went well.
  if (outcome.status != kExitSuccess) return outcome;
  // An interrupted audit has not seen every partner, so its interruption is reported ahead of any
  // finding that would ask for attention.
  if (result.interrupted) {
    outcome.status = kExitInterrupted;
  } else if (needsAttention(result, outputs.failOn) ||
             (outcome.changes && outputs.failOnChanges.matchesAny(*outcome.changes))) {
    outcome.status = kExitAttention;
  }
  return outcome;
}

// The reports of a batch that cover every site: the summary under the
// tables, the one JSON document or CSV, the index of the HTML reports.
bool finishBatch(const std::vector<SiteAudit>& sites, const std::vector<SiteOutcome>& outcomes,
                 const AuditOutputs& outputs) {
  // Each BatchSite holds pointers into sites and outcomes, so neither vector may change while
  // batch is in use.
  std::vector<audit::report::BatchSite> batch;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    audit::report::BatchSite site;
    site.audit = &sites[i].audit;
    site.failure = outcomes[i].failure;
    site.changes = outcomes[i].changes ? &*outcomes[i].changes : nullptr;
    // A home page failure still got its HTML report from finishFailedSite, so the index can link
    // to it. A getLinks error got none, and its reportFile stays unset.
    if (outputs.htmlFile && (!site.failure || site.audit->homePageFailure)) site.reportFile = audit::report::reportFileName(sites[i].audit.domain);
    batch.push_back(std::move(site));
  }
  errno = 0;
  switch (outputs.format) {
    case AuditFormat::Table: std::cout << "\n" << audit::report::batchSummaryText(batch); break;
    case AuditFormat::Json:
      std::cout << audit::report::batchToJson(batch).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
      break;
    case AuditFormat::Csv: {
      std::vector<audit::report::CsvSite> rows;
      for (const audit::report::BatchSite& site : batch) {
        // The same distinction as for reportFile: a site whose getLinks failed has no result to
        // make rows from and is left out of the CSV.
        if (!site.failure || site.audit->homePageFailure) rows.push_back({site.audit, site.changes});
      }
      std::cout << audit::report::sitesToCsv(rows, outputs.order);
      break;
    }
    case AuditFormat::JsonLines: break;
  }
  if (!standardOutputWritten()) return false;
  // Written last, after the sites' own reports, into the folder that holds them.
  if (outputs.htmlFile) return writeFile(*outputs.htmlFile / "index.html", audit::report::batchIndexHtml(batch));
  return true;
}

// The run's status from its sites': interrupted, then usage, then an
// automation error, then attention.
int worstOf(const std::vector<SiteOutcome>& outcomes) {
  int status = kExitSuccess;
  // The exit codes are not numbered by gravity, so they are ranked first. Sites that ended with 3,
  // 1 and 2 have ranks 1, 2 and 3, and the run returns 2, where the plain maximum would be 3.
  // Without sites the result is kExitSuccess.
  const auto rank = [](int code) {
    switch (code) {
      case kExitInterrupted: return 4;
      case kExitUsage: return 3;
      case kExitAutomationError: return 2;
      case kExitAttention: return 1;
      default: return 0;
    }
  };
  for (const SiteOutcome& outcome : outcomes) {
    if (rank(outcome.status) > rank(status)) status = outcome.status;
  }
  return status;
}

// Called inside the try block of runAuditSession, so that an AutomationError thrown over the
// address is printed and becomes an exit code. The log goes to standard error, which keeps the
// report on standard output whole.
distributed::RedisRunOptions redisRunOptions(const AuditRequest& request, const TaskPlace& place) {
  distributed::RedisRunOptions options;
  options.connection.url = distributed::parseRedisUrl(place.redisUrl);
  options.connection.wait = place.redisWait;
  options.connection.log = [](const std::string& text) { std::cerr << text << "\n"; };
  options.settings.pace = request.pace;
  options.settings.pacePerWorker = place.pacePerWorker;
  options.settings.serviceJobs = request.serviceJobs;
  options.settings.longestTimeout = request.longestTimeout;
  return options;
}

}  // namespace

int runAuditSession(const std::vector<std::string>& listed, const AuditRequest& request, const AuditOutputs& outputs,
                    const TaskPlace& place) {
  // Each site once, so that a site's place in the run is its place here.
  const std::vector<std::string> domains = audit::distinctDomains(listed);
  // One slot for each domain, in the same order. All are opened before the audit, so one unusable
  // history stops the whole run.
  std::vector<std::optional<history::SessionHistory>> histories(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i) {
    if (!openHistory(domains[i], outputs.history, histories[i])) return kExitUsage;
  }
  if (outputs.batch && outputs.htmlFile) {
    std::error_code error;
    // A folder that already exists is no error. Making it now avoids finding out only after a long
    // audit that the reports have nowhere to go.
    std::filesystem::create_directories(*outputs.htmlFile, error);
    if (error) {
      std::cerr << fill(tr("tevrak: cannot write %1"), {outputs.htmlFile->string()}) << ": " << error.message() << "\n";
      return kExitUsage;
    }
  }
  const history::Milliseconds started = history::millisecondsNow();
  const host::WebApplication application;
  std::optional<distributed::RedisTaskRunner> remote;
  if (!place.redisUrl.empty()) {
    try {
      remote.emplace(redisRunOptions(request, place));
    } catch (const automation::AutomationError& error) {
      std::cerr << "tevrak: " << error.description() << "\n";
      // An address that cannot be used or a refused login: set-up errors.
      const bool setUp = error.code() == automation::code::kInvalidArgument ||
                         error.code() == automation::code::kAccessDenied;
      return setUp ? kExitUsage : kExitAutomationError;
    }
  }
  RunRequest run;
  run.domains = domains;
  run.settings = request;
  // The runner is null when no Redis address was given. Histories are passed along for the JSON
  // rows only; the recording follows in finishSite.
  std::vector<SiteAudit> sites = auditWithProgress(application, run, outputs, remote ? &*remote : nullptr, histories);
  const bool redisLost = remote && remote->failure();
  if (redisLost) {
    // Not recorded: the partners without answers would look gone.
    for (auto& history : histories) history.reset();
  }
  // Checked for all sites before any is finished: a component that cannot be created is a set-up
  // error, told once and not for each site.
  for (const SiteAudit& site : sites) {
    if (site.error && isActivationFailure(*site.error)) {
      std::cerr << "tevrak: cannot create " << component::kProgId << ": " << site.error->description()
                << "\n(run scripts/setup, or point TEVRAK_REGISTRY at the registry that holds it)\n";
      return kExitUsage;
    }
  }
  std::vector<SiteOutcome> outcomes;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    outcomes.push_back(finishSite(sites[i], request, outputs, histories[i], started));
  }
  if (outputs.batch && !finishBatch(sites, outcomes, outputs)) return kExitUsage;
  // The last check covers what no earlier one did, such as the output of a single site whose home
  // page failed.
  if (!standardOutputWritten()) return kExitUsage;
  if (redisLost) {
    // A lost Redis decides the exit status ahead of the sites' own, after their outputs are
    // written. The count adds up the partners that each site did not reach.
    std::size_t notChecked = 0;
    for (const SiteAudit& site : sites) notChecked += site.audit.notReached.size();
    std::cerr << "tevrak: " << remote->failure()->description() << "; " << notChecked
              << " partners were not checked\n";
    return kExitAutomationError;
  }
  return worstOf(outcomes);
}

std::vector<Verdict> AuditOutputs::defaultFailOn() {
  std::vector<Verdict> verdicts;
  for (Verdict verdict : kVerdicts) {
    // This overload judges a verdict by itself; the two-argument one above looks for it in a list.
    if (needsAttention(verdict)) verdicts.push_back(verdict);
  }
  return verdicts;
}

}  // namespace tevrak::tools
