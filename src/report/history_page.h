// `tevrak history DOMAIN --html FILE`: a self-contained page with the
// site's chart and its audits' table, or with --partner, the partner's
// chart and its findings in each audit. Every text from the web is escaped.
#pragma once

#include <string>
#include <vector>

#include "history/audit_series.h"
#include "history/history_store.h"
#include "report/chart_words.h"

namespace tevrak::report {

std::string siteHistoryHtml(const history::SiteSeries& series, const std::vector<history::AuditListing>& audits);
std::string partnerHistoryHtml(const history::PartnerSeries& series);

// The table of a site's audits, newest first, as the history page and the
// server's site page show it. auditLink, when set, makes each audit's date
// a link to the address it gives for the audit's id.
std::string auditsTableHtml(const std::vector<history::AuditListing>& audits, ReportLanguage language,
                            std::string (*auditLink)(std::int64_t id) = nullptr);

// The table of a partner's findings, newest first.
std::string partnerPointsTableHtml(const history::PartnerSeries& series, ReportLanguage language);

// The style of both pages' tables.
extern const char* const kHistoryTableStyle;

}  // namespace tevrak::report
