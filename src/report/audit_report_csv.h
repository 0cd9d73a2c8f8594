// The audit as CSV (`tevrak audit --csv`): a UTF-8 byte-order mark, so that
// a spreadsheet reads the Chinese texts right, a header line, then one line
// per checked partner, fields quoted as RFC 4180 says, lines ending "\r\n".
// A text from the web that a spreadsheet would take for a formula (it
// begins with =, +, -, @, a tab or a carriage return) is prefixed with "'".
#pragma once

#include <string>
#include <vector>

#include "audit/audit_result.h"
#include "history/audit_changes.h"
#include "report/audit_cells.h"

namespace tevrak::report {

// Rows in the given order (the table's by default). With changes, a last
// column "changes" holds each partner's change names.
std::string auditToCsv(const audit::AuditResult& result, RowOrder order = RowOrder::Verdict,
                       const history::AuditChanges* changes = nullptr);

// Many sites' audits in one CSV, each site's rows in turn, with the site
// as the first column; the changes column is there when any site has
// changes.
struct CsvSite {
  const audit::AuditResult* result = nullptr;
  const history::AuditChanges* changes = nullptr;
};
std::string sitesToCsv(const std::vector<CsvSite>& sites, RowOrder order = RowOrder::Verdict);

}  // namespace tevrak::report
