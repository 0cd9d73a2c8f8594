#include "tools/audit_session.h"

#include "automation/visible_text.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

#include "audit/report/audit_report_csv.h"
#include "audit/report/audit_report_html.h"
#include "audit/report/audit_report_json.h"
#include "audit/report/audit_report_table.h"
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
using audit::report::Colour;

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

void printResult(const AuditResult& result, AuditFormat format) {
  switch (format) {
    case AuditFormat::Json:
      std::cout << auditToJson(result).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      return;
    case AuditFormat::Csv: std::cout << auditToCsv(result); return;
    case AuditFormat::Table: break;
  }
  std::cout << auditToTable(result, wantsColour() ? Colour::On : Colour::Off);
}

bool writeHtml(const AuditResult& result, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << auditToHtml(result);
  out.close();
  if (!out) {
    std::cerr << "tevrak: cannot write " << file.string() << "\n";
    return false;
  }
  std::cerr << "wrote " << file.string() << "\n";
  return true;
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
    if (outputs.format == AuditFormat::Json) printResult(result, outputs.format);
    std::cerr << "tevrak: the home page http://" << request.domain
              << " could not be fetched: " << automation::visibleText(*result.homePageFailure) << "\n";
    return kExitAutomationError;
  }
  printResult(result, outputs.format);
  std::cout << std::flush;
  if (outputs.htmlFile && !writeHtml(result, *outputs.htmlFile)) return kExitUsage;
  return result.interrupted ? kExitInterrupted : kExitSuccess;
}

}  // namespace tevrak::tools
