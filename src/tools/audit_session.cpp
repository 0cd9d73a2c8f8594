#include "tools/audit_session.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "audit/audit_run.h"
#include "audit/partner_verdict.h"
#include "audit/report/audit_report_csv.h"
#include "audit/report/audit_report_html.h"
#include "audit/report/audit_report_json.h"
#include "audit/report/audit_report_table.h"
#include "audit/report/batch_reports.h"
#include "audit/report/change_report.h"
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
// complete, for a pipe that reads them as they come.
void printJsonLine(const std::string& domain, const PartnerResult& partner, std::chrono::sys_days auditDay) {
  nlohmann::json row = audit::report::partnerToJson(partner, auditDay);
  row["site"] = domain;
  std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
}

std::vector<SiteAudit> auditWithProgress(const host::WebApplication& application, const RunRequest& run,
                                         const AuditOutputs& outputs, audit::TaskRunner* runner) {
  const InterruptFlag interrupt;
  ProgressDisplay progress(std::cerr, isTerminal(STDERR_FILENO) ? ProgressStyle::Bar : ProgressStyle::Lines);
  const bool many = run.domains.size() > 1;
  const auto auditDay = audit::localDay(std::chrono::system_clock::now());
  RunObserver observer;
  observer.started = [&](const RunProgress& at) { progress.start(at.partners, at.calls); };
  observer.callDone = [&](const RunProgress& at) { progress.callsDone(at.callsDone, at.calls); };
  observer.pageJudged = [&](std::size_t, const audit::PartnerLink&, const audit::BackLinkJudgment& judgment) {
    progress.pageJudged(judgment.backLink.value_or(false) && judgment.backLinkAnchor);
  };
  observer.partnerDone = [&](std::size_t site, const PartnerResult& partner, const RunProgress& at) {
    const std::string& domain = run.domains[site];
    progress.partnerDone(partner, at.partnersDone, at.partners, many ? domain : std::string_view());
    if (outputs.format == AuditFormat::JsonLines) printJsonLine(domain, partner, auditDay);
  };
  observer.stopRequested = [&] { return interrupt.raised(); };
  std::vector<SiteAudit> sites = runAudits(application, run, observer, runner);
  progress.finish();
  return sites;
}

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
  if (!outputs.wide) table.width = outputs.width ? outputs.width : terminalWidth(STDOUT_FILENO);
  std::cout << auditToTable(result, table);
}

bool writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << fill(tr("tevrak: cannot write %1"), {file.string()}) << "\n";
    return false;
  }
  std::cerr << fill(tr("wrote %1"), {file.string()}) << "\n";
  return true;
}

std::string htmlOf(const AuditResult& result, const AuditOutputs& outputs, const history::AuditChanges* changes) {
  HtmlOptions html;
  html.order = outputs.order;
  html.changes = changes;
  return auditToHtml(result, html);
}

// Opened before the audit, so that a history that cannot be used stops the
// command before any partner is checked. False after printing why.
bool openHistory(const std::string& domain, const HistoryOptions& options, std::optional<history::SessionHistory>& history) {
  try {
    if (const auto file = historyFileOf(options)) history.emplace(*file, options.since, domain);
    return true;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return false;
  }
}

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
  if (url.empty() || changes.changes.empty()) return;
  const std::string body =
      audit::report::changeNotice(changes, result.domain).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (const auto failure = notify::postToWebhook(url, body)) {
    std::cerr << "tevrak: the notice to " << url << " failed: " << *failure << "\n";
  }
}

bool needsAttention(const AuditResult& result, const std::vector<Verdict>& failOn) {
  for (const PartnerResult& partner : result.partners) {
    if (std::find(failOn.begin(), failOn.end(), partner.verdict) != failOn.end()) return true;
  }
  return false;
}

// What one site of the run came to, for the reports of a batch and the
// exit status.
struct SiteOutcome {
  int status = kExitSuccess;
  std::optional<history::AuditChanges> changes;
  std::optional<std::string> failure;
};

// The single site's outputs as they always were; for a batch, the table
// and the site's HTML report, the rest being written for all sites at the
// end.
SiteOutcome finishSite(SiteAudit& site, const AuditRequest& request, const AuditOutputs& outputs,
                       std::optional<history::SessionHistory>& history, history::Milliseconds started) {
  SiteOutcome outcome;
  const AuditResult& result = site.audit;
  if (site.error) {
    std::cerr << "getLinks " << result.domain << ": " << site.error->errorLine() << "\n";
    outcome.failure = site.error->description();
    outcome.status = kExitAutomationError;
    return outcome;
  }
  if (result.homePageFailure) {
    if (outputs.format == AuditFormat::Json && !outputs.batch) printResult(result, outputs);
    std::cerr << "tevrak: the home page http://" << result.domain
              << " could not be fetched: " << automation::visibleText(*result.homePageFailure) << "\n";
    outcome.failure = *result.homePageFailure;
    outcome.status = kExitAutomationError;
    return outcome;
  }
  AuditRequest siteRequest = request;
  siteRequest.domain = result.domain;
  if (history) outcome.changes = recordAudit(*history, result, siteRequest, started);
  const history::AuditChanges* found = outcome.changes ? &*outcome.changes : nullptr;
  const bool printedAtTheEnd = outputs.batch && outputs.format != AuditFormat::Table;
  if (outputs.format != AuditFormat::JsonLines && !printedAtTheEnd) printResult(result, outputs, found);
  std::cout << std::flush;
  if (outcome.changes) notifyChanges(outputs.notifyUrl, result, *outcome.changes);
  if (outputs.htmlFile) {
    const std::filesystem::path file =
        outputs.batch ? *outputs.htmlFile / audit::report::reportFileName(result.domain) : *outputs.htmlFile;
    if (!writeFile(file, htmlOf(result, outputs, found))) outcome.status = kExitUsage;
  }
  if (history && !outcome.changes) outcome.status = kExitUsage;
  if (outcome.status != kExitSuccess) return outcome;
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
  std::vector<audit::report::BatchSite> batch;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    audit::report::BatchSite site;
    site.audit = &sites[i].audit;
    site.failure = outcomes[i].failure;
    site.changes = outcomes[i].changes ? &*outcomes[i].changes : nullptr;
    if (outputs.htmlFile && !site.failure) site.reportFile = audit::report::reportFileName(sites[i].audit.domain);
    batch.push_back(std::move(site));
  }
  switch (outputs.format) {
    case AuditFormat::Table: std::cout << "\n" << audit::report::batchSummaryText(batch); break;
    case AuditFormat::Json:
      std::cout << audit::report::batchToJson(batch).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
      break;
    case AuditFormat::Csv: {
      std::vector<audit::report::CsvSite> rows;
      for (const audit::report::BatchSite& site : batch) {
        if (!site.failure) rows.push_back({site.audit, site.changes});
      }
      std::cout << audit::report::sitesToCsv(rows, outputs.order);
      break;
    }
    case AuditFormat::JsonLines: break;
  }
  std::cout << std::flush;
  if (outputs.htmlFile) return writeFile(*outputs.htmlFile / "index.html", audit::report::batchIndexHtml(batch));
  return true;
}

// The run's status from its sites': interrupted, then usage, then an
// automation error, then attention.
int worstOf(const std::vector<SiteOutcome>& outcomes) {
  int status = kExitSuccess;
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
  std::vector<std::optional<history::SessionHistory>> histories(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i) {
    if (!openHistory(domains[i], outputs.history, histories[i])) return kExitUsage;
  }
  if (outputs.batch && outputs.htmlFile) {
    std::error_code error;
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
      return error.code() == automation::code::kInvalidArgument ? kExitUsage : kExitAutomationError;
    }
  }
  RunRequest run;
  run.domains = domains;
  run.settings = request;
  std::vector<SiteAudit> sites = auditWithProgress(application, run, outputs, remote ? &*remote : nullptr);
  const bool redisLost = remote && remote->failure();
  if (redisLost) {
    // Not recorded: the partners without answers would look gone.
    for (auto& history : histories) history.reset();
  }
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
  if (redisLost) {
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
    if (needsAttention(verdict)) verdicts.push_back(verdict);
  }
  return verdicts;
}

}  // namespace tevrak::tools
