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
#include "audit/report/report_language.h"
#include "interface/friend_link_identity.h"
#include "tools/activation_failure.h"
#include "tools/commands.h"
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
using audit::report::TableOptions;
using audit::report::tr;

namespace {

AuditResult auditWithProgress(const host::WebApplication& application, const AuditRequest& request) {
  const InterruptFlag interrupt;
  ProgressDisplay progress(std::cerr, isTerminal(STDERR_FILENO) ? ProgressStyle::Bar : ProgressStyle::Lines);
  AuditObserver observer;
  observer.started = [&](std::size_t total) { progress.start(total); };
  observer.partnerDone = [&](const PartnerResult& partner, std::size_t done, std::size_t total) {
    progress.partnerDone(partner, done, total);
  };
  observer.stopRequested = [&] { return interrupt.raised(); };
  AuditResult result = runAudit(application, request, observer);
  progress.finish();
  return result;
}

void printResult(const AuditResult& result, const AuditOutputs& outputs) {
  switch (outputs.format) {
    case AuditFormat::Json:
      std::cout << auditToJson(result).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      return;
    case AuditFormat::Csv: std::cout << auditToCsv(result, outputs.order); return;
    case AuditFormat::Table: break;
  }
  TableOptions table;
  table.colour = wantsColour() ? Colour::On : Colour::Off;
  table.order = outputs.order;
  if (!outputs.wide) table.width = outputs.width ? outputs.width : terminalWidth(STDOUT_FILENO);
  std::cout << auditToTable(result, table);
}

bool writeHtml(const AuditResult& result, const AuditOutputs& outputs) {
  const std::filesystem::path& file = *outputs.htmlFile;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << auditToHtml(result, {outputs.order});
  out.close();
  if (!out) {
    std::cerr << fill(tr("tevrak: cannot write %1"), {file.string()}) << "\n";
    return false;
  }
  std::cerr << fill(tr("wrote %1"), {file.string()}) << "\n";
  return true;
}

bool needsAttention(const AuditResult& result, const std::vector<Verdict>& failOn) {
  for (const PartnerResult& partner : result.partners) {
    if (std::find(failOn.begin(), failOn.end(), partner.verdict) != failOn.end()) return true;
  }
  return false;
}

}  // namespace

int runAuditSession(const AuditRequest& request, const AuditOutputs& outputs) {
  const host::WebApplication application;
  AuditResult result;
  try {
    result = auditWithProgress(application, request);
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
  printResult(result, outputs);
  std::cout << std::flush;
  if (outputs.htmlFile && !writeHtml(result, outputs)) return kExitUsage;
  if (result.interrupted) return kExitInterrupted;
  return needsAttention(result, outputs.failOn) ? kExitAttention : kExitSuccess;
}

std::vector<Verdict> AuditOutputs::defaultFailOn() {
  std::vector<Verdict> verdicts;
  for (Verdict verdict : kVerdicts) {
    if (needsAttention(verdict)) verdicts.push_back(verdict);
  }
  return verdicts;
}

}  // namespace tevrak::tools
