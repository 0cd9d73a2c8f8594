// The audit as an aligned table for the terminal, one row per checked
// partner, followed by a summary line. Rows that need attention are marked:
// failed ones as failures, the others that do not link back properly as
// warnings.
#pragma once

#include <string>

#include "audit/audit_result.h"
#include "audit/report/terminal_table.h"
#include "history/audit_changes.h"

namespace tevrak::audit::report {

// With changes, the change summary stands above the table and a change
// column ends it.
std::string auditToTable(const AuditResult& result, Colour colour, const history::AuditChanges* changes = nullptr);

// "18 partners: 12 link back, 4 nofollow, 4 failed (2.31 s)", with a note
// when the audit was interrupted.
std::string summaryLine(const AuditResult& result);

}  // namespace tevrak::audit::report
