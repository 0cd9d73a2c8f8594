/*
 * Puts the server together from its options: the audit routes, the scheduled audits and the
 * dashboard share one web server, and the schedule and the dashboard use the site marks that the
 * routes own. That fixes the order in the constructor, where the routes are made first; they are
 * also destroyed after the two parts that refer to them.
 */
#include "web/audit_server.h"

#include <algorithm>

#include "distributed/redis_application_values.h"
#include "distributed/redis_url.h"
#include "session/audit_options.h"
#include "web/schedule_config.h"

namespace tevrak::web {

namespace {

void say(const AuditServerOptions& options, const std::string& line) {
  if (options.log) options.log(line);
}

AuditServerOptions bounded(AuditServerOptions options) {
  const std::size_t asked = options.audits.maxAudits;
  // Four audits asked for with four workers gives three; the lower bound of one holds even with a
  // single worker.
  options.audits.maxAudits = std::max<std::size_t>(1, std::min<std::size_t>(asked, options.serve.jobs - 1));
  if (options.audits.maxAudits < asked) {
    say(options, "serve: " + std::to_string(options.audits.maxAudits) +
                     " audits at once, since each holds one of the " + std::to_string(options.serve.jobs) +
                     " request workers (--jobs)");
  }
  return options;
}

// The application values: this process's own (nullptr), or a Redis hash.
std::shared_ptr<host::ApplicationValues> applicationValues(const AuditServerOptions& options) {
  if (options.store == "local") return nullptr;
  distributed::ConnectionOptions connection;
  connection.url = distributed::parseRedisUrl(options.store);
  connection.wait = options.redisWait;
  connection.log = options.log;
  say(options, "serve: the application values of " + options.application + " are kept in " + connection.url.redacted());
  return std::make_shared<distributed::RedisApplicationValues>(std::move(connection), options.application);
}

}  // namespace

std::vector<ScheduleEntry> scheduleOf(const std::string& configFile, const std::vector<std::string>& texts) {
  std::vector<ScheduleEntry> entries;
  if (const auto file = session::chosenConfigFile(configFile)) entries = readScheduleConfig(*file);
  // Added after the file's entries, because distinctSites lets the later entry win.
  for (const std::string& text : texts) entries.push_back(parseScheduleEntry(text));
  return distinctSites(std::move(entries));
}

// The options are bounded in the first initializer, so everything made after it sees the lowered
// maxAudits.
AuditServer::AuditServer(AuditServerOptions options)
    : options_(bounded(std::move(options))), values_(applicationValues(options_)), server_(options_.serve) {
  if (values_) server_.application().application()->useValues(values_);
  audits_.emplace(server_, options_.audits);
  if (!options_.schedule.empty()) {
    // Given the routes' own slots, so that scheduled and requested audits count against one limit.
    scheduled_.emplace(server_, audits_->slots(), audits_->runningSites(),
                       ScheduledAuditOptions{options_.schedule, options_.audits.historyFile, options_.audits.notifyUrl,
                                             options_.audits.ledgers});
  }
  dashboard_.emplace(server_, DashboardOptions{options_.audits.historyFile, scheduled(), &audits_->runningSites()});
}

}  // namespace tevrak::web
