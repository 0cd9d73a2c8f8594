// AuditRoutes: the audit page and its API on a WebServer.
//
//   GET /audit                 the audit page (its files under /audit-page/)
//   GET /api/audit?domain=D    the audit as Server-Sent Events: "started"
//                              (the partner count), one "row" per finished
//                              partner, then "summary" (or "failure")
//   GET /api/audits/ID[.json]  one recorded audit; .csv for a recent one
//   GET /api/history?domain=D  the site's recorded audits
//
// Every audit is an audit session (session/audit_session.h), as `tevrak
// audit` runs it: the same domain rule, page cap, recording and notice. It
// runs through the server's one web application, at most maxAudits at
// once, stops when its client goes away or the server stops, and is
// recorded in the history, marked interrupted when it stopped early.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "audit/audit_run.h"
#include "web/audit_slots.h"
#include "web/page_folder.h"
#include "web/recent_audits.h"
#include "web/uploaded_ledgers.h"
#include "web/running_sites.h"
#include "web/web_server.h"

namespace tevrak::web {

inline constexpr std::size_t kDefaultMaxAudits = 4;

struct AuditRouteOptions {
  std::filesystem::path pageFolder;  // index.html and the files it loads
  std::size_t maxAudits = kDefaultMaxAudits;
  // The history to record into and read from; nullopt records nothing.
  std::optional<std::filesystem::path> historyFile;
  // Where to POST each audit's changes, when there are any; empty for nowhere.
  std::string notifyUrl;
  // Finished audits whose CSV is kept in memory.
  std::size_t keptAudits = 32;
  // The exchange ledger of each site that has one, by its domain; read
  // afresh at each audit, so that the webmaster's edits count at once.
  std::map<std::string, std::filesystem::path> ledgers;
};

class AuditRoutes {
 public:
  // Adds the routes to server.http(); make it before server.run(), and keep
  // it until run() has returned. Throws AutomationError when the page
  // folder is missing or the history cannot be opened.
  AuditRoutes(WebServer& server, AuditRouteOptions options);
  AuditRoutes(const AuditRoutes&) = delete;
  AuditRoutes& operator=(const AuditRoutes&) = delete;

  std::size_t runningAudits() const { return slots_.running(); }
  // For the server's scheduled audits, which share the limit and must
  // know the sites that are being audited.
  AuditSlots& slots() noexcept { return slots_; }
  RunningSites& runningSites() noexcept { return running_; }

 private:
  struct StreamedAudit;

  void answerAudit(const httplib::Request& request, httplib::Response& response);
  void answerLedgerUpload(const httplib::Request& request, httplib::Response& response);
  bool streamAudit(StreamedAudit& audit, httplib::DataSink& sink);
  void answerRecordedAudit(const httplib::Request& request, httplib::Response& response);
  void answerHistory(const httplib::Request& request, httplib::Response& response);

  WebServer& server_;
  const AuditRouteOptions options_;
  const PageFolder pages_;
  AuditSlots slots_;
  RunningSites running_;
  RecentAudits recent_;
  UploadedLedgers uploads_{32};
};

}  // namespace tevrak::web
