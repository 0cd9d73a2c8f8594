// runAuditSession: an audit as the tevrak command runs it, for a person
// watching: progress on standard error (a bar on a terminal, plain lines
// elsewhere) and Ctrl-C to stop after the partners in hand. Then the
// outputs: the table (or JSON, or CSV) on standard output and, when asked,
// the HTML report.
#pragma once

#include <filesystem>
#include <optional>

#include "audit/audit_runner.h"
#include "host/web_application.h"

namespace tevrak::tools {

enum class AuditFormat { Table, Json, Csv };

struct AuditOutputs {
  AuditFormat format = AuditFormat::Table;
  std::optional<std::filesystem::path> htmlFile;
};

// Returns the exit code: kExitSuccess; kExitAutomationError when getLinks
// fails or the home page cannot be fetched; kExitUsage when the component
// cannot be created or the HTML file cannot be written; kExitInterrupted
// after Ctrl-C (what was done is printed all the same).
int runAuditSession(const audit::AuditRequest& request, const AuditOutputs& outputs);

}  // namespace tevrak::tools
