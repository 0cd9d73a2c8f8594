// The audit as an aligned table for the terminal, one row per checked
// partner, followed by the summary: the counts, what to do, and when the
// audit ran. Rows that need attention are marked: failed ones as failures,
// the others as warnings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "audit/audit_result.h"
#include "history/audit_changes.h"
#include "report/audit_cells.h"
#include "report/terminal_table.h"

namespace tevrak::report {

struct TableOptions {
  Colour colour = Colour::Off;
  // The terminal's width to fit; nullopt for whole cells on one line each.
  std::optional<std::size_t> width;
  RowOrder order = RowOrder::Verdict;
  // With changes, the change summary stands above the table and, when there
  // is an earlier audit, a change column ends it.
  const history::AuditChanges* changes = nullptr;
};

std::string auditToTable(const audit::AuditResult& result, const TableOptions& options);

}  // namespace tevrak::report
