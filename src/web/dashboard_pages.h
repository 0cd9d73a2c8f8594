// The server's dashboard pages, drawn on the server (the charts inline as
// SVG, as in the reports): at / the sites of the history, each with its
// latest audit, its verdict counts, a sparkline of its followed links back,
// what changed and when the schedule audits it next; at /site/DOMAIN the
// site's chart, its partners and its audits; at /site/DOMAIN/partner/HOST
// one partner's chart and findings. The words follow the language the
// request asks for; every text from the history is escaped.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "history/audit_changes.h"
#include "history/audit_series.h"
#include "history/history_store.h"
#include "report/report_language.h"
#include "web/scheduled_audits.h"

namespace tevrak::web {

using report::ReportLanguage;

// One line of the dashboard.
struct DashboardSite {
  std::string domain;
  std::optional<history::SiteListing> listing;   // none: scheduled, not audited yet
  std::optional<history::SiteMoment> latest;     // the latest audit's counts
  std::vector<std::int64_t> followedBack;        // over the last audits, oldest first
  std::optional<history::AuditChanges> changes;  // since the audit before the latest
  std::optional<ScheduledSite> schedule;
  bool running = false;
};

// How a page was asked for: its language, and the query that keeps it on
// the page's links ("?lang=zh", or empty when the browser chose).
struct PageLanguage {
  ReportLanguage language = ReportLanguage::English;
  std::string query;
};

std::string dashboardHtml(const std::vector<DashboardSite>& sites, const PageLanguage& language, bool recording);
// The dashboard's rows alone, which its script fetches to bring them up to date.
std::string dashboardRowsHtml(const std::vector<DashboardSite>& sites, const PageLanguage& language);

std::string sitePageHtml(const history::SiteSeries& series, const std::vector<history::AuditListing>& audits,
                         const history::AuditRecord* latest, const std::optional<ScheduledSite>& schedule,
                         const PageLanguage& language);

std::string partnerPageHtml(const history::PartnerSeries& series, const PageLanguage& language);

// A path segment with every character but letters, digits, ".", "-" and
// "_" percent-encoded.
std::string pathSegment(std::string_view text);

}  // namespace tevrak::web
