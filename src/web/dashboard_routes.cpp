/*
 * Answers the dashboard's GET requests from the history file, the schedule and the running audits.
 * Each request settles its language, gathers its data afresh and hands it to the page functions,
 * so nothing but the options is kept between requests. An address that cannot be a domain, or a
 * site or partner without data, ends in a 404; an AutomationError while gathering or drawing ends
 * in a log line and a 500 without details.
 */
#include "web/dashboard_routes.h"

#include <map>

#include "automation/automation_error.h"
#include "history/audit_changes.h"
#include "history/history_store.h"
#include "log_text.h"
#include "web/audit_query.h"
#include "web/dashboard_pages.h"

namespace tevrak::web {

namespace {

using automation::AutomationError;

// An explicit ?lang= wins and stays on the page's links; otherwise the browser's header decides
// and the query stays empty. Only the first two characters of the header count: "zh-CN,en" gives
// Chinese, "en,zh" English.
PageLanguage languageOf(const httplib::Request& request) {
  const std::string asked = request.get_param_value("lang");
  // The asked text goes into the query only once languageNamed has recognised it, so an unknown
  // value falls through to the header.
  if (const auto named = report::languageNamed(asked)) return {*named, "?lang=" + asked};
  const std::string accepted = request.get_header_value("Accept-Language");
  const bool chinese = accepted.size() >= 2 && (accepted.compare(0, 2, "zh") == 0 || accepted.compare(0, 2, "ZH") == 0);
  return {chinese ? ReportLanguage::Chinese : ReportLanguage::English, ""};
}

void answerPage(httplib::Response& response, const std::string& html) {
  // The pages change with each audit, so the browser must fetch them again rather than show a
  // stored copy.
  response.set_header("Cache-Control", "no-store");
  // The pages' only script is the dashboard's own file.
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; "
                      "img-src 'self' data:; connect-src 'self'; form-action 'self'");
  response.set_content(html, "text/html; charset=utf-8");
}

void answerProblem(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// Gives a copy of the site's entry, or none when the schedule lacks it; the comparison is exact.
std::optional<ScheduledSite> scheduleOf(const std::vector<ScheduledSite>& scheduled, const std::string& site) {
  for (const ScheduledSite& entry : scheduled) {
    if (entry.site == site) return entry;
  }
  return std::nullopt;
}

// The dashboard's lines: the sites of the history, and those of the
// schedule not audited yet, by domain.
std::vector<DashboardSite> dashboardSites(const std::optional<std::filesystem::path>& file,
                                          const std::vector<ScheduledSite>& scheduled, const RunningSites* running) {
  // Keyed by domain, the map both sorts the lines and merges a site found in the history and in
  // the schedule into one.
  std::map<std::string, DashboardSite> sites;
  if (file) {
    history::HistoryStore store = history::HistoryStore::open(*file);
    for (history::SiteListing& listing : store.sites()) {
      DashboardSite site;
      site.domain = listing.domain;
      const history::SiteSeries series = store.siteSeries(listing.domain, history::kChartedAudits);
      // The moments come oldest first, so the sparkline takes them in order and back() is the
      // latest audit.
      for (const history::SiteMoment& moment : series.audits) site.followedBack.push_back(moment.followedBack);
      if (!series.audits.empty()) site.latest = series.audits.back();
      // A first audit has nothing to be compared with, which spares loading its record. If either
      // record is not found, changes stays empty.
      if (listing.audits > 1) {
        const auto latest = store.audit(listing.latest.id);
        const auto before = latest ? store.auditBefore(*latest) : std::nullopt;
        if (latest && before) site.changes = history::computeChanges(&*before, *latest);
      }
      // Moved only now, because the lines above still read the listing's domain, count and latest
      // id.
      site.listing = std::move(listing);
      // The key is copied from site.domain before the value is moved, since the map's pair builds
      // its first member first.
      sites.emplace(site.domain, std::move(site));
    }
  }
  for (const ScheduledSite& entry : scheduled) {
    // Finds the line made from the history or creates an empty one, whose listing then stays
    // unset: scheduled, not audited yet.
    DashboardSite& site = sites[entry.site];
    site.domain = entry.site;
    site.schedule = entry;
  }
  std::vector<DashboardSite> list;
  for (auto& [domain, site] : sites) {
    // Without a set of running sites, each line counts as not running.
    site.running = running && running->running(domain);
    list.push_back(std::move(site));
  }
  return list;
}

}  // namespace

DashboardRoutes::DashboardRoutes(WebServer& server, DashboardOptions options) : options_(std::move(options)) {
  httplib::Server& http = server.http();
  http.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
    // The audit page lived here once: its addresses still start an audit.
    if (request.has_param("domain")) {
      // The library has decoded the parameters, so names and values are encoded again:
      // ?domain=a.example&lang=zh goes on to /audit?domain=a.example&lang=zh.
      std::string query;
      for (const auto& [name, value] : request.params) {
        query += (query.empty() ? "?" : "&") + pathSegment(name) + "=" + pathSegment(value);
      }
      response.set_redirect("/audit" + query, 302);
      return;
    }
    answerDashboard(request, response, false);
  });
  http.Get("/dashboard/sites", [this](const httplib::Request& request, httplib::Response& response) {
    answerDashboard(request, response, true);
  });
  // The group takes one path segment without a slash, so a partner's address does not match here
  // and reaches the route below.
  http.Get(R"(/site/([^/]+))",
           [this](const httplib::Request& request, httplib::Response& response) { answerSite(request, response); });
  http.Get(R"(/site/([^/]+)/partner/([^/]+))",
           [this](const httplib::Request& request, httplib::Response& response) { answerPartner(request, response); });
}

void DashboardRoutes::answerDashboard(const httplib::Request& request, httplib::Response& response, bool rowsOnly) {
  const PageLanguage language = languageOf(request);
  try {
    // A server without a schedule is treated as one whose schedule is empty.
    const auto scheduled = options_.schedule ? options_.schedule->sites() : std::vector<ScheduledSite>();
    const auto sites = dashboardSites(options_.historyFile, scheduled, options_.running);
    if (rowsOnly) {
      // The rows are a fragment for the script, so they go out without the page's
      // Content-Security-Policy.
      response.set_header("Cache-Control", "no-store");
      response.set_content(dashboardRowsHtml(sites, language), "text/html; charset=utf-8");
    } else {
      answerPage(response, dashboardHtml(sites, language, options_.historyFile.has_value()));
    }
  } catch (const AutomationError& error) {
    // The log gets the cause; the visitor gets only a general sentence.
    logLine("serve: " + error.description());
    answerProblem(response, 500, "The history cannot be read.");
  }
}

void DashboardRoutes::answerSite(const httplib::Request& request, httplib::Response& response) {
  const PageLanguage language = languageOf(request);
  std::string domain;
  try {
    // Parsed in a try of its own, so that a bad address gives 404 while a failure to read the
    // history below gives 500.
    domain = auditDomainOf(request.matches[1].str());
  } catch (const AutomationError& error) {
    return answerProblem(response, 404, error.description());
  }
  try {
    // Without a history file the page is still drawn, from an empty series that carries the
    // domain.
    history::SiteSeries series{domain, {}};
    std::vector<history::AuditListing> audits;
    std::optional<history::AuditRecord> latest;
    if (options_.historyFile) {
      history::HistoryStore store = history::HistoryStore::open(*options_.historyFile);
      series = store.siteSeries(domain, history::kChartedAudits);
      audits = store.audits(domain);
      latest = store.latestAudit(domain);
    }
    const auto scheduled = options_.schedule ? options_.schedule->sites() : std::vector<ScheduledSite>();
    const auto schedule = scheduleOf(scheduled, domain);
    // A scheduled site not audited yet still has a page; only one missing from both history and
    // schedule is a 404.
    if (audits.empty() && !schedule) return answerProblem(response, 404, "No audit of " + domain + " in the history.");
    // The pointer leads into the local record and is good only for this call; null means there is
    // no latest audit.
    answerPage(response, sitePageHtml(series, audits, latest ? &*latest : nullptr, schedule, language));
  } catch (const AutomationError& error) {
    logLine("serve: " + error.description());
    answerProblem(response, 500, "The history cannot be read.");
  }
}

void DashboardRoutes::answerPartner(const httplib::Request& request, httplib::Response& response) {
  const PageLanguage language = languageOf(request);
  std::string domain, host;
  try {
    domain = auditDomainOf(request.matches[1].str());
    host = auditDomainOf(request.matches[2].str());
  } catch (const AutomationError& error) {
    return answerProblem(response, 404, error.description());
  }
  // Unlike a site, a partner is known only from audits, so without a history there is nothing to
  // show.
  if (!options_.historyFile) return answerProblem(response, 404, "This server keeps no history.");
  try {
    history::HistoryStore store = history::HistoryStore::open(*options_.historyFile);
    const history::PartnerSeries series = store.partnerSeries(domain, host);
    if (series.points.empty()) return answerProblem(response, 404, "No audit of " + domain + " lists " + host + ".");
    answerPage(response, partnerPageHtml(series, language));
  } catch (const AutomationError& error) {
    logLine("serve: " + error.description());
    answerProblem(response, 500, "The history cannot be read.");
  }
}

}  // namespace tevrak::web
