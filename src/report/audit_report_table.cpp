#include "report/audit_report_table.h"

#include <algorithm>

#include "audit/partner_verdict.h"
#include "report/audit_summary_lines.h"
#include "report/change_report.h"
#include "report/change_words.h"
#include "report/display_width.h"
#include "report/home_page_words.h"
#include "report/ledger_cells.h"
#include "report/line_wrap.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::needsAttention;
using audit::PartnerResult;
using audit::Verdict;

namespace {

RowMark markOf(Verdict verdict) {
  if (verdict == Verdict::Failed) return RowMark::Failure;
  return needsAttention(verdict) ? RowMark::Warning : RowMark::Plain;
}

// The columns and their cells, in one place. On a narrow terminal the note
// goes under its row, the partner and anchor text are cut (the anchor to no
// fewer than six Chinese characters), and the columns of least use to a
// webmaster go first: Google, the snapshot, Baidu, the time, the outbound
// count, the status. The verdict, the partner, the anchor and the back-link
// mark stay at every width. The change column, when there is an earlier
// audit, takes the place of a metric column, never of the back-link mark;
// so does the ledger's column, when the audit had a ledger.
std::vector<TerminalTable::Column> tableColumns(bool changeColumn, bool ledgerColumn) {
  std::vector<TerminalTable::Column> columns{{"#", Align::Right},
                                             {tr("Verdict"), Align::Left, 14, false, 0, 2},
                                             {tr("Partner"), Align::Left, 14},
                                             {tr("Anchor"), Align::Left, 12},
                                             {tr("Back")},
                                             {tr("Out"), Align::Right, 0, false, 2},
                                             {tr("Baidu"), Align::Right, 0, false, 4},
                                             {tr("Snapshot"), Align::Left, 0, false, 5},
                                             {tr("Google"), Align::Right, 0, false, 6},
                                             {"HTTP", Align::Right, 0, false, 1},
                                             {tr("Time"), Align::Right, 0, false, 3},
                                             {tr("Note"), Align::Left, 0, true}};
  if (changeColumn) columns.push_back({tr("Change"), Align::Left, 8, false, 0, 2});
  if (ledgerColumn) columns.push_back({tr("Ledger"), Align::Left, 8, false, 0, 2});
  return columns;
}

std::vector<std::string> tableCells(const PartnerResult& partner, const AuditResult& result,
                                    const history::AuditChanges* changes) {
  std::vector<std::string> cells{std::to_string(partner.link.index),
                                 verdictCell(partner),
                                 partnerCell(partner.link),
                                 anchorCell(partner.link),
                                 backLinkCell(partner),
                                 outboundCell(partner),
                                 countCell(partner.baidu),
                                 snapshotCell(partner.kz),
                                 countCell(partner.guge),
                                 statusCell(partner),
                                 durationCell(partner.fetch.elapsed),
                                 noteOf(partner, result)};
  if (changes) cells.push_back(changeLabels(*changes, partner.link));
  if (result.ledger) cells.push_back(ledgerCell(partner));
  return cells;
}

}  // namespace

std::string auditToTable(const AuditResult& result, const TableOptions& options) {
  // The change column only when there is an earlier audit to compare with.
  const history::AuditChanges* changes = options.changes && options.changes->since ? options.changes : nullptr;
  const std::string audited = fill(tr("Audited %1 at %2."), {result.domain, auditTimeCell(result)});
  // A site without rows says why in a line of its own, not as an empty table.
  std::optional<std::string> instead = noPartnersLine(result);
  if (result.homePageFailure) instead = homePageFailureLine(result.domain, *result.homePageFailure);
  std::string text;
  if (options.changes) {
    std::string above = changeSummaryBlock(*options.changes, result.domain);
    if (above.ends_with('\n')) above.pop_back();
    text += wrapToWidth(above, "", options.width);
  }
  if (instead) return text + wrapToWidth(*instead, "", options.width) + wrapToWidth(audited, "", options.width);
  TerminalTable table(tableColumns(changes != nullptr, result.ledger.has_value()));
  for (const PartnerResult* partner : orderedPartners(result, options.order)) {
    const RowMark mark = markOf(partner->verdict);
    table.addRow(tableCells(*partner, result, changes),
                 mark == RowMark::Plain && !partner->ledger.findings.empty() ? RowMark::Warning : mark);
  }
  text += table.render(options.colour, options.width);
  text += wrapToWidth(countsLine(result), "", options.width);
  for (const std::string& line : actionLines(result)) text += wrapToWidth(line, "  ", options.width);
  const std::vector<std::string> ledger = ledgerLines(result);
  for (std::size_t i = 0; i < ledger.size(); ++i) {
    text += wrapToWidth(terminalSafe(ledger[i]), i == 0 ? "" : "  ", options.width);
  }
  text += wrapToWidth(audited, "", options.width);
  return text;
}

}  // namespace tevrak::report
