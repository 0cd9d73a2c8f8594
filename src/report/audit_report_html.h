// The audit as a self-contained HTML page (`tevrak audit --html FILE`): when
// it ran, the summary at the top (cards counting the partners, those with a
// followed link back and each verdict, then what to do), the partners (the
// rows that need attention first, then the rest in blocks of ten as they
// stand on the home page), and the legend of the verdicts. The yes and no
// images are embedded as data addresses, so the page needs nothing beside
// itself. Every text from the web is escaped; the page's only script sorts
// the table when a column title is clicked. Under 700 pixels each row
// becomes a card.
#pragma once

#include <string>

#include "audit/audit_result.h"
#include "history/audit_changes.h"
#include "history/audit_series.h"
#include "report/audit_cells.h"

namespace tevrak::report {

struct HtmlOptions {
  RowOrder order = RowOrder::Verdict;
  // With changes, the page leads with them.
  const history::AuditChanges* changes = nullptr;
  // The site's recent audits, this one the last: drawn under the changes
  // when there are two or more.
  const history::SiteSeries* trend = nullptr;
};

std::string auditToHtml(const audit::AuditResult& result, const HtmlOptions& options = {});

}  // namespace tevrak::report
