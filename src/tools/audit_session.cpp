#include "tools/audit_session.h"

#include "automation/visible_text.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "audit/partner_verdict.h"
#include "audit/report/audit_report_csv.h"
#include "audit/report/audit_report_html.h"
#include "audit/report/audit_report_json.h"
#include "audit/report/audit_report_table.h"
#include "audit/report/change_report.h"
#include "audit/report/report_language.h"
#include "distributed/redis_task_runner.h"
#include "interface/friend_link_identity.h"
#include "notify/webhook_post.h"
#include "tools/activation_failure.h"
#include "tools/commands.h"
#include "tools/history_options.h"
#include "tools/interrupt_flag.h"
#include "tools/progress_display.h"
#include "tools/terminal_check.h"

namespace tevrak::tools {

using audit::AuditObserver;
using audit::AuditRequest;
using audit::AuditResult;
using audit::PartnerResult;
using audit::runAudit;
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

AuditResult auditWithProgress(const host::WebApplication& application, const AuditRequest& request,
                              audit::TaskRunner* runner) {
  const InterruptFlag interrupt;
  ProgressDisplay progress(std::cerr, isTerminal(STDERR_FILENO) ? ProgressStyle::Bar : ProgressStyle::Lines);
  AuditObserver observer;
  observer.started = [&](std::size_t total) { progress.start(total); };
  observer.partnerDone = [&](const PartnerResult& partner, std::size_t done, std::size_t total) {
    progress.partnerDone(partner, done, total);
  };
  observer.stopRequested = [&] { return interrupt.raised(); };
  AuditResult result = runAudit(application, request, observer, runner);
  progress.finish();
  return result;
}

void printResult(const AuditResult& result, const AuditOutputs& outputs,
                 const history::AuditChanges* changes = nullptr) {
  switch (outputs.format) {
    case AuditFormat::Json:
      std::cout << auditToJson(result, changes).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      return;
    case AuditFormat::Csv: std::cout << auditToCsv(result, outputs.order, changes); return;
    case AuditFormat::Table: break;
  }
  TableOptions table;
  table.colour = wantsColour() ? Colour::On : Colour::Off;
  table.order = outputs.order;
  table.changes = changes;
  if (!outputs.wide) table.width = outputs.width ? outputs.width : terminalWidth(STDOUT_FILENO);
  std::cout << auditToTable(result, table);
}

bool writeHtml(const AuditResult& result, const AuditOutputs& outputs, const history::AuditChanges* changes) {
  const std::filesystem::path& file = *outputs.htmlFile;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  HtmlOptions html;
  html.order = outputs.order;
  html.changes = changes;
  out << auditToHtml(result, html);
  out.close();
  if (!out) {
    std::cerr << fill(tr("tevrak: cannot write %1"), {file.string()}) << "\n";
    return false;
  }
  std::cerr << fill(tr("wrote %1"), {file.string()}) << "\n";
  return true;
}

// Opened before the audit, so that a history that cannot be used stops the
// command before any partner is checked. False after printing why.
bool openHistory(const AuditRequest& request, const HistoryOptions& options, std::optional<SessionHistory>& history) {
  try {
    if (const auto file = historyFileOf(options)) history.emplace(*file, options, request.domain);
    return true;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return false;
  }
}

std::optional<history::AuditChanges> recordAudit(SessionHistory& history, const AuditResult& result,
                                                 const AuditRequest& request, history::Milliseconds started) {
  try {
    history::AuditChanges changes = history.record(result, request, started, millisecondsNow());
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

distributed::RedisRunOptions redisRunOptions(const AuditRequest& request, const TaskPlace& place) {
  distributed::RedisRunOptions options;
  options.connection.url = distributed::parseRedisUrl(place.redisUrl);
  options.connection.wait = place.redisWait;
  options.connection.log = [](const std::string& text) { std::cerr << text << "\n"; };
  options.settings.pace = request.pace;
  options.settings.pacePerWorker = place.pacePerWorker;
  options.settings.longestTimeout = request.longestTimeout;
  return options;
}

bool needsAttention(const AuditResult& result, const std::vector<Verdict>& failOn) {
  for (const PartnerResult& partner : result.partners) {
    if (std::find(failOn.begin(), failOn.end(), partner.verdict) != failOn.end()) return true;
  }
  return false;
}

}  // namespace

int runAuditSession(const AuditRequest& request, const AuditOutputs& outputs, const TaskPlace& place) {
  std::optional<SessionHistory> history;
  if (!openHistory(request, outputs.history, history)) return kExitUsage;
  const history::Milliseconds started = millisecondsNow();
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
  AuditResult result;
  try {
    result = auditWithProgress(application, request, remote ? &*remote : nullptr);
  } catch (const automation::AutomationError& error) {
    if (isActivationFailure(error)) {
      std::cerr << "tevrak: cannot create " << component::kProgId << ": " << error.description()
                << "\n(run scripts/setup, or point TEVRAK_REGISTRY at the registry that holds it)\n";
      return kExitUsage;
    }
    std::cerr << "getLinks " << request.domain << ": " << error.errorLine() << "\n";
    return kExitAutomationError;
  }
  if (result.homePageFailure) {
    if (outputs.format == AuditFormat::Json) printResult(result, outputs);
    std::cerr << "tevrak: the home page http://" << request.domain
              << " could not be fetched: " << automation::visibleText(*result.homePageFailure) << "\n";
    return kExitAutomationError;
  }
  if (remote && remote->failure()) {
    // Not recorded: the partners without answers would look gone.
    printResult(result, outputs);
    std::cerr << "tevrak: " << remote->failure()->description() << "; " << result.notReached.size()
              << " partners were not checked\n";
    return kExitAutomationError;
  }
  const std::optional<history::AuditChanges> changes =
      history ? recordAudit(*history, result, request, started) : std::nullopt;
  const history::AuditChanges* found = changes ? &*changes : nullptr;
  printResult(result, outputs, found);
  std::cout << std::flush;
  if (changes) notifyChanges(outputs.notifyUrl, result, *changes);
  if (outputs.htmlFile && !writeHtml(result, outputs, found)) return kExitUsage;
  if (history && !changes) return kExitUsage;
  if (result.interrupted) return kExitInterrupted;
  const bool changed = changes && outputs.failOnChanges.matchesAny(*changes);
  return needsAttention(result, outputs.failOn) || changed ? kExitAttention : kExitSuccess;
}

std::vector<Verdict> AuditOutputs::defaultFailOn() {
  std::vector<Verdict> verdicts;
  for (Verdict verdict : kVerdicts) {
    if (needsAttention(verdict)) verdicts.push_back(verdict);
  }
  return verdicts;
}

}  // namespace tevrak::tools
