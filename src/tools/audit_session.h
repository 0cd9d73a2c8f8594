// runAuditSession: an audit as the tevrak command runs it, for a person
// watching: progress on standard error (a bar on a terminal, plain lines
// elsewhere) and Ctrl-C to stop after the partners in hand. Then the
// outputs: the table (or JSON, or CSV) on standard output and, when asked,
// the HTML report.
#pragma once

#include <filesystem>
#include <optional>

#include "audit/audit_runner.h"
#include "history/change_filter.h"
#include "host/web_application.h"
#include "tools/history_options.h"

namespace tevrak::tools {

enum class AuditFormat { Table, Json, Csv };

struct AuditOutputs {
  AuditFormat format = AuditFormat::Table;
  std::optional<std::filesystem::path> htmlFile;
  HistoryOptions history;
  history::ChangeFilter failOn;  // changes that make the audit exit kExitAttention
  std::string notifyUrl;  // where to POST the changes, when there are any; empty for nowhere
};

// Returns the exit code: kExitSuccess; kExitAutomationError when getLinks
// fails or the home page cannot be fetched; kExitUsage when the component
// cannot be created, the HTML file cannot be written or the history cannot
// be opened or written; kExitAttention when a change that failOn selects
// was found; kExitInterrupted
// after Ctrl-C (what was done is printed all the same).
int runAuditSession(const audit::AuditRequest& request, const AuditOutputs& outputs);

}  // namespace tevrak::tools
