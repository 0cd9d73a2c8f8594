// DashboardRoutes: `tevrak serve` as a dashboard of the history.
//
//   GET /                             the sites of the history (a request
//                                     with ?domain=D goes on to /audit)
//   GET /dashboard/sites              the dashboard's rows, for its script
//   GET /site/DOMAIN                  the site's chart, partners and audits
//   GET /site/DOMAIN/partner/HOST     one partner's chart and findings
//
// Each page speaks the language of ?lang=zh|en, else of Accept-Language.
// The pages only read: they start nothing.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>

#include "web/running_sites.h"
#include "web/scheduled_audits.h"
#include "web/web_server.h"

namespace tevrak::web {

struct DashboardOptions {
  std::optional<std::filesystem::path> historyFile;
  const ScheduledAudits* schedule = nullptr;  // none: no schedule
  const RunningSites* running = nullptr;
};

class DashboardRoutes {
 public:
  // Adds the routes to server.http(); make it before server.run() and
  // keep it, and what options point to, until run() has returned.
  DashboardRoutes(WebServer& server, DashboardOptions options);
  DashboardRoutes(const DashboardRoutes&) = delete;
  DashboardRoutes& operator=(const DashboardRoutes&) = delete;

 private:
  void answerDashboard(const httplib::Request& request, httplib::Response& response, bool rowsOnly);
  void answerSite(const httplib::Request& request, httplib::Response& response);
  void answerPartner(const httplib::Request& request, httplib::Response& response);

  const DashboardOptions options_;
};

}  // namespace tevrak::web
