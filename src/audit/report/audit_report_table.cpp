/*
 * Turns an audit result into terminal text: an optional block about changes, an aligned table and
 * a closing summary line. The cell functions supply most of the wording, so this code settles the
 * columns, their order and the mark of a row. A partner's verdict picks the mark, and
 * TerminalTable does the measuring, cutting and colouring. The closing figures come from
 * summarize(), not from counting table rows.
 */
#include "audit/report/audit_report_table.h"

#include "audit/report/audit_cells.h"
#include "audit/report/change_report.h"

namespace tevrak::audit::report {

namespace {

RowMark markOf(PartnerVerdict verdict) {
  switch (verdict) {
    case PartnerVerdict::Ok: return RowMark::Plain;
    case PartnerVerdict::Failed: return RowMark::Failure;
    case PartnerVerdict::Nofollow:
    case PartnerVerdict::Unlinked:
    case PartnerVerdict::NoBackLink: break;
  }
  // The three verdicts that break out of the switch share this mark: the link back is nofollow,
  // unlinked or absent.
  return RowMark::Warning;
}

std::string anchorCell(const PartnerLink& link) {
  // npos covers both an empty text and one of blanks alone, so neither leaves a hole in the
  // column.
  return link.anchorText.find_first_not_of(" \t\r\n") == std::string::npos ? "(image)" : link.anchorText;
}

}  // namespace

std::string summaryLine(const AuditResult& result) {
  const AuditSummary summary = summarize(result);
  std::string line = std::to_string(summary.partners) + " partners: " + std::to_string(summary.linkingBack) +
                     " link back, " + std::to_string(summary.nofollow) + " nofollow, " +
                     std::to_string(summary.failed) + " failed (" + durationCell(result.elapsed) + ")";
  if (result.interrupted) {
    line += "; interrupted after " + std::to_string(summary.checked) + " of " + std::to_string(summary.partners);
  }
  return line;
}

std::string auditToTable(const AuditResult& result, Colour colour, const history::AuditChanges* changes) {
  std::vector<TerminalTable::Column> columns({{"#", Align::Right},
                       {"Anchor", Align::Left, 20},
                       {"Partner", Align::Left, 36},
                       {"Back"},
                       {"Rel"},
                       {"Out", Align::Right},
                       {"Baidu", Align::Right},
                       {"Snapshot"},
                       {"Google", Align::Right},
                       {"HTTP", Align::Right},
                       {"Time", Align::Right},
                       {"Note", Align::Left, 48}});
  // Changes without a since value still get their summary block above the table, but no column.
  const bool changeColumn = changes && changes->since;
  if (changeColumn) columns.push_back({"Change", Align::Left, 32});
  TerminalTable table(std::move(columns));
  for (const PartnerResult& partner : result.partners) {
    // The cells follow the order of the columns above, twelve of each before the change cell.
    // addRow pads or drops a mismatch silently, so edit both lists together.
    std::vector<std::string> cells{std::to_string(partner.link.index), anchorCell(partner.link), partner.link.address,
                                   backLinkCell(partner), relCell(partner), outboundCell(partner),
                                   metricCell(partner.baidu), metricCell(partner.kz), metricCell(partner.guge),
                                   statusCell(partner), durationCell(partner.fetch.elapsed), noteOf(partner)};
    if (changeColumn) cells.push_back(changeCellOf(*changes, partner.link));
    table.addRow(std::move(cells), markOf(verdictOf(partner)));
  }
  const std::string above = changes ? changeSummaryBlock(*changes, result.domain) : "";
  return above + table.render(colour) + summaryLine(result) + "\n";
}

}  // namespace tevrak::audit::report
