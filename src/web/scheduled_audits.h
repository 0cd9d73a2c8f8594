// ScheduledAudits: the server's own audits of the sites of its schedule,
// one after another on a thread of their own, each within the server's
// audit limit (it waits for a free slot) and never while another audit of
// the same site runs. Each is recorded in the history like any audit, and
// its changes are posted to the web hook when one is given. Stops with the
// server: a running audit ends once the partners in hand are done.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/audit_record.h"
#include "web/audit_schedule.h"
#include "web/audit_slots.h"
#include "web/running_sites.h"
#include "web/web_server.h"

namespace tevrak::web {

struct ScheduledAuditOptions {
  std::vector<ScheduleEntry> entries;
  std::optional<std::filesystem::path> historyFile;  // nullopt records nothing
  std::string notifyUrl;                             // empty for none
  // Each site's exchange ledger, by its domain, as the audit page has them.
  std::map<std::string, std::filesystem::path> ledgers;
};

// What the dashboard shows of a scheduled site.
struct ScheduledSite {
  std::string site;
  std::chrono::seconds every{0};
  history::Milliseconds nextRun = 0;
  bool running = false;
};

class ScheduledAudits {
 public:
  // Starts the thread; the first runs as audit_schedule.h says.
  ScheduledAudits(WebServer& server, AuditSlots& slots, RunningSites& running, ScheduledAuditOptions options);
  ScheduledAudits(const ScheduledAudits&) = delete;
  ScheduledAudits& operator=(const ScheduledAudits&) = delete;
  // Stops the thread, after the audit in hand.
  ~ScheduledAudits();

  std::vector<ScheduledSite> sites() const;

 private:
  struct Planned {
    ScheduleEntry entry;
    history::Milliseconds next = 0;
    bool running = false;
  };

  void run();
  void audit(const std::string& site);

  WebServer& server_;
  AuditSlots& slots_;
  RunningSites& running_;
  const ScheduledAuditOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Planned> planned_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tevrak::web
