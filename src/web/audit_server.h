// AuditServer: what `tevrak serve` runs, put together: the web server with
// the audit page and its API, the schedule's own audits and the dashboard
// of the history, on one web application whose values are this process's
// own or a Redis hash that the servers of one application share.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/application_values.h"
#include "web/audit_routes.h"
#include "web/audit_schedule.h"
#include "web/dashboard_routes.h"
#include "web/scheduled_audits.h"
#include "web/serve_options.h"
#include "web/web_server.h"

namespace tevrak::web {

struct AuditServerOptions {
  ServeOptions serve;
  // Its maxAudits is bounded so that one request worker stays free for the
  // page, the API and the 503 answers: each audit holds one while it streams.
  AuditRouteOptions audits;
  std::vector<ScheduleEntry> schedule;
  // "local", or the redis:// address where the application's values live.
  std::string store = "local";
  std::string application = "default";
  std::chrono::seconds redisWait{60};
  // Lines for the log as they are: a bound on the audits, where the values
  // live, Redis going away and coming back. May be empty.
  std::function<void(const std::string&)> log;
};

// The schedule of the settings file (configFile, else the default one when
// it exists), then of texts (SITE,EVERY[,AT] each); a site given in both
// takes the texts'. Throws AutomationError.
std::vector<ScheduleEntry> scheduleOf(const std::string& configFile, const std::vector<std::string>& texts);

class AuditServer {
 public:
  // Throws AutomationError for an address, a store or a page folder that
  // cannot be used, or a history that cannot be opened.
  explicit AuditServer(AuditServerOptions options);
  AuditServer(const AuditServer&) = delete;
  AuditServer& operator=(const AuditServer&) = delete;

  WebServer& server() noexcept { return server_; }
  const AuditServerOptions& options() const noexcept { return options_; }
  // nullptr without a schedule.
  const ScheduledAudits* scheduled() const noexcept { return scheduled_ ? &*scheduled_ : nullptr; }

 private:
  const AuditServerOptions options_;
  // Made before the server, so that a store that cannot be used stops it
  // before it listens.
  std::shared_ptr<host::ApplicationValues> values_;
  WebServer server_;
  std::optional<AuditRoutes> audits_;
  std::optional<ScheduledAudits> scheduled_;
  std::optional<DashboardRoutes> dashboard_;
};

}  // namespace tevrak::web
