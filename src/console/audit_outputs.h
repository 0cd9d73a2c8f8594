// What `tevrak audit` and `tevrak demo` show of an audit session, for a
// person watching: progress on standard error (a bar on a terminal, plain
// lines elsewhere) and Ctrl-C to stop after the calls in hand; then the
// table (or JSON, or CSV) on standard output, each site's in turn for many,
// and, when asked, the HTML report; with JSON lines, each partner's row
// goes out as soon as it is complete.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "report/audit_cells.h"
#include "session/audit_session.h"

namespace tevrak::console {

enum class AuditFormat { Table, Json, Csv, JsonLines };

// The format that the flags --json, --jsonl and --csv ask for (the command
// line gives one at most), else the table.
constexpr AuditFormat auditFormatOf(bool json, bool jsonLines, bool csv) noexcept {
  return json ? AuditFormat::Json : jsonLines ? AuditFormat::JsonLines : csv ? AuditFormat::Csv : AuditFormat::Table;
}

struct AuditOutputs {
  AuditFormat format = AuditFormat::Table;
  // The report's file, or for a batch the folder of the sites' reports and
  // their index.html.
  std::optional<std::filesystem::path> htmlFile;
  // Reports of many sites (a site column, a list of sites, a folder of
  // pages), even when the list holds one site.
  bool batch = false;
  report::RowOrder order = report::RowOrder::Verdict;
  // The table: whole cells on one line each (--wide), else fitted to
  // width, else to the terminal's width (whole cells into a pipe).
  bool wide = false;
  std::optional<std::size_t> width;
};

// Runs the session and writes its outputs; returns the exit code: the
// session's status (session/exit_status.h), made Usage when an output
// cannot be written. When Redis stays away longer than the wait mid-run,
// the partners done are printed and the rest listed as not checked. The
// site's recent audits are read for the HTML report's charts alone.
int runAuditWithOutputs(session::SessionRequest request, const AuditOutputs& outputs);

}  // namespace tevrak::console
