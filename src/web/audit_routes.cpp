/*
 * Puts the audit page and its API on the server and turns an audit into a stream of events. The
 * API handlers check their parameters before they do any work. An audit request takes a slot,
 * marks its site as running and builds a session, all held in one shared object, and only then
 * starts the stream, in which streamAudit runs the session and sends events from its callbacks. A
 * recorded audit is also put in recent_, which answerRecordedAudit asks before the history. An
 * uploaded ledger is kept in uploads_ for a later audit to name by its id.
 */
#include "web/audit_routes.h"

#include <charconv>
#include <chrono>
#include <string>

#include "audit/audit_result.h"
#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "automation/json_text.h"
#include "history/history_store.h"
#include "history/session_history.h"
#include "log_text.h"
#include "report/audit_report_csv.h"
#include "report/audit_report_json.h"
#include "report/cause_sentence.h"
#include "report/change_words.h"
#include "report/history_report.h"
#include "report/ledger_cells.h"
#include "report/report_language.h"
#include "session/audit_session.h"
#include "web/api_error.h"
#include "web/audit_query.h"
#include "web/event_stream.h"
#include "web/static_files.h"

namespace tevrak::web {

using automation::AutomationError;
using Json = nlohmann::json;

using automation::jsonText;

namespace {

// What a client waits before it asks again when every slot is taken.
constexpr const char* kRetryAfterSeconds = "10";

// What to do about each of a row's ledger findings, in the page's language.
Json ledgerAdviceWords(const audit::PartnerResult& partner) {
  // Made an array at once, so that a row without findings gives [] and not null.
  Json advice = Json::array();
  // Null for a partner without an agreement; ledgerAdvice is called with it all the same.
  const audit::Agreement* agreement = partner.ledger.agreement ? &*partner.ledger.agreement : nullptr;
  for (audit::LedgerFinding finding : partner.ledger.findings) {
    advice.push_back(report::ledgerAdvice(finding, agreement, &partner, partner.link.host));
  }
  return advice;
}

// The same address can answer differently later, as /api/history does after another audit, so no
// cache may keep the text.
void answerJson(httplib::Response& response, const std::string& text) {
  response.set_header("Cache-Control", "no-store");
  response.set_content(text, "application/json");
}

}  // namespace

// What one audit needs from its request until its stream ends. Members are destroyed in reverse
// order, so the session goes first, then the hold on the site, and the slot last: no other audit
// gets the slot while this one is still being taken down.
struct AuditRoutes::StreamedAudit {
  std::unique_ptr<AuditSlots::Slot> slot;
  std::unique_ptr<RunningSites::Hold> hold;
  audit::AuditRequest request;
  // Empty until the slot is taken and the ledger is read, since the session is built from both the
  // request and the ledger.
  std::optional<session::AuditSession> session;
  // The page's language (?lang=zh): the rows then carry their cause in it
  // too, beside the JSON's English.
  bool chinese = false;
};

// The initializers read options_ and not options, which has been moved from by then. This works
// because the class declares options_ before pages_, slots_ and recent_; keep that order.
AuditRoutes::AuditRoutes(WebServer& server, AuditRouteOptions options)
    : server_(server),
      options_(std::move(options)),
      pages_(options_.pageFolder),
      slots_(options_.maxAudits),
      recent_(options_.keptAudits) {
  // Opened once here, so that a history that cannot be used stops the
  // server before it listens for anyone.
  if (options_.historyFile) history::HistoryStore::open(*options_.historyFile);
  httplib::Server& http = server.http();
  http.Get("/audit", [this](const httplib::Request&, httplib::Response& response) {
    const auto page = pages_.find("/index.html");
    if (page) {
      sendFile(response, *page);
    } else {
      response.status = 404;
    }
  });
  http.Get(R"(/audit-page/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
    // The pattern leaves the slash before the name out of its group, so it is put back:
    // /audit-page/app.js looks up "/app.js", the same form as "/index.html" above.
    const auto file = pages_.find("/" + request.matches[1].str());
    if (!file) {
      response.status = 404;
      response.set_content("Not Found\n", "text/plain; charset=utf-8");
      return;
    }
    sendFile(response, *file);
  });
  http.Get("/api/audit",
           [this](const httplib::Request& request, httplib::Response& response) { answerAudit(request, response); });
  http.Post("/api/ledger", [this](const httplib::Request& request, httplib::Response& response) {
    answerLedgerUpload(request, response);
  });
  http.Get(R"(/api/audits/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
    answerRecordedAudit(request, response);
  });
  http.Get("/api/history",
           [this](const httplib::Request& request, httplib::Response& response) { answerHistory(request, response); });
}

// Everything that can be answered with a status of its own is settled here, before the stream
// starts: 400 for wrong parameters, 503 when the slots are taken, 500 when the session cannot be
// made. Each early return drops the shared object and with it the slot and the hold.
void AuditRoutes::answerAudit(const httplib::Request& request, httplib::Response& response) {
  auto audit = std::make_shared<StreamedAudit>();
  try {
    // Read before a slot is asked for, so that a wrong request never takes one from a real audit.
    audit->request = auditRequestOf(request.get_param_value("domain"), request.get_param_value("jobs"));
    audit->chinese = request.get_param_value("lang") == "zh";
  } catch (const AutomationError& error) {
    answerApiError(response, 400, error);
    return;
  }
  // Does not queue: a null slot means that all are in use, and the client is told when to ask
  // again.
  audit->slot = slots_.tryTake();
  if (!audit->slot) {
    response.set_header("Retry-After", kRetryAfterSeconds);
    answerApiError(
        response, 503, automation::code::kDataNotAvailable,
        "the server runs " + std::to_string(options_.maxAudits) + " audits already; try again in a few seconds");
    return;
  }
  audit->hold = running_.hold(audit->request.domain);
  session::SessionRequest sessionRequest;
  // Exactly one site, which is why streamAudit looks only at the front of the outcome's sites.
  sessionRequest.domains = {audit->request.domain};
  sessionRequest.settings = audit->request;
  sessionRequest.historyFile = options_.historyFile;
  sessionRequest.notifyUrl = options_.notifyUrl;
  try {
    // A ledger uploaded for this audit, else the server's for the site.
    if (const std::string upload = request.get_param_value("ledger"); !upload.empty()) {
      // An upload that is named but gone is an error, not a reason to fall back on the server's
      // ledger: the client would otherwise get results against a ledger it did not choose.
      const auto kept = uploads_.find(upload);
      if (!kept) {
        answerApiError(response, 400, automation::code::kInvalidArgument,
                       "the uploaded ledger is no longer kept: upload it again");
        return;
      }
      sessionRequest.ledger = kept->ledger;
      sessionRequest.ledgerSource = kept->source;
    } else if (const auto ledger = options_.ledgers.find(audit->request.domain); ledger != options_.ledgers.end()) {
      sessionRequest.ledger = session::readSiteLedger(ledger->second);
      // Only the file's name is passed on as the source, without its folders.
      sessionRequest.ledgerSource = ledger->second.filename().string();
    }
    // Built inside the try, so that a session that cannot be made still gives a plain 500 and not
    // a broken stream.
    audit->session.emplace(std::move(sessionRequest));
  } catch (const AutomationError& error) {
    logLine("serve: " + error.description());
    answerApiError(response, 500, error);
    return;
  }
  response.set_header("Cache-Control", "no-store");
  // From here on the status is fixed, so later trouble is told in a "failure" event. The callback
  // holds a copy of the shared pointer, which keeps the slot, the hold and the session alive after
  // this method returns; httplib stores it in a std::function, which must be copyable, and
  // StreamedAudit with its unique_ptr members is not.
  response.set_chunked_content_provider(
      "text/event-stream", [this, audit](std::size_t, httplib::DataSink& sink) { return streamAudit(*audit, sink); });
}

// Runs the whole audit within one call, so the request worker is busy until it ends. The order of
// events is "started", the rows, then one "summary" or "failure".
bool AuditRoutes::streamAudit(StreamedAudit& streamed, httplib::DataSink& sink) {
  EventStream events(sink);
  const audit::AuditRequest& request = streamed.request;
  const std::string& site = request.domain;
  // The audit's own start is only known once it is done; the day is the same.
  const std::chrono::sys_days auditDay = audit::localDay(std::chrono::system_clock::now());
  // The callbacks refer to locals of this method, such as events and site, so they must not be
  // used after run() has returned.
  session::SessionObserver observer;
  observer.run.started = [&](const audit::RunProgress& at) {
    events.send("started", {{"site", site}, {"partners", at.partners}});
  };
  observer.run.partnerDone = [&](std::size_t, const audit::PartnerResult& partner, const audit::RunProgress&) {
    // Made before the Chinese scope below opens, so that the row's own fields stay in English and
    // only "words" is in the page's language.
    Json row = report::partnerToJson(partner, auditDay);
    row["site"] = site;
    if (streamed.chinese) {
      const report::LanguageScope chinese(report::ReportLanguage::Chinese);
      const std::string cause = report::causeSentence(partner.fetch, partner.link.address);
      if (!cause.empty()) row["words"]["failure"] = cause;
      if (row["ledger"].is_object()) row["words"]["ledger"] = ledgerAdviceWords(partner);
    }
    events.send("row", row);
  };
  // Two reasons to stop early: the server is shutting down, or the client has gone and nobody
  // reads the rows.
  observer.run.stopRequested = [&] { return server_.stopRequested() || events.departed(); };
  observer.problem = [](const std::string& text) { logLine("serve: " + text); };
  session::SessionOutcome outcome = streamed.session->run(server_.application(), observer);
  if (outcome.sites.empty()) {
    events.send("failure", apiErrorJson(automation::code::kFail, "the audit could not start"));
    return events.finish();
  }
  session::SiteOutcome& done = outcome.sites.front();
  // A failed activation goes before the site's own error. Both sides are optionals of one type, so
  // the reference binds to the chosen one without a copy, and outcome must outlive it.
  const std::optional<AutomationError>& failure =
      outcome.activationFailure ? outcome.activationFailure : done.site.error;
  if (failure) {
    events.send("failure", apiErrorJson(failure->code(), failure->description()));
    return events.finish();
  }
  const audit::AuditResult& result = done.site.audit;
  if (events.departed()) {
    // Recorded all the same, marked interrupted, as the command line does.
    logLine("serve: the audit of " + site + " stopped, its client gone, after " +
            std::to_string(result.partners.size()) + " of " + std::to_string(result.partnerCount) + " partners" +
            (done.recordedId ? "; recorded as audit " + std::to_string(done.recordedId) : ""));
    // There is nobody left to send a summary to; false makes httplib give up the connection.
    return false;
  }
  const std::optional<history::AuditChanges>& changes = done.changes;
  const std::string& historyError = done.historyError;
  Json document = report::auditToJson(result, changes ? &*changes : nullptr);
  Json summary = document;
  // The partners were already sent as rows, so the summary goes without them, while document keeps
  // them for the copy that can be downloaded.
  summary.erase("partners");
  summary["site"] = site;
  // Stays null unless the changes are there, so the page can tell an audit that has downloads from
  // one that has none.
  summary["id"] = nullptr;
  if (!historyError.empty()) summary["historyError"] = historyError;
  if (changes) {
    {
      const report::EnglishScope english;
      summary["changes"]["headline"] = report::changeHeadlineText(*changes, site);
    }
    const std::int64_t id = done.recordedId;
    summary["id"] = id;
    // Audit 7 gets /api/audits/7.json and /api/audits/7.csv, which answerRecordedAudit takes apart
    // again.
    const std::string base = "/api/audits/" + std::to_string(id);
    summary["downloads"] = {{"json", base + ".json"}, {"csv", base + ".csv"}};
    // Must come before the summary is sent: a client may follow the download links at once, and
    // the CSV is served from here only.
    recent_.keep({id, jsonText(document, 2) + "\n", report::auditToCsv(result, report::RowOrder::Verdict, &*changes)});
  }
  if (streamed.chinese && result.ledger) {
    const report::LanguageScope chinese(report::ReportLanguage::Chinese);
    summary["words"]["ledger"] = report::ledgerLines(result);
  }
  events.send("summary", summary);
  return events.finish();
}

// The body is the file as the page read it; ?name= its file name, whose
// ending says CSV or TOML. The answer names it for the audit to ask for,
// with the rows it skipped.
void AuditRoutes::answerLedgerUpload(const httplib::Request& request, httplib::Response& response) {
  // Drops any folders from the name: "lists/ledger.toml" becomes "ledger.toml". An absent name, or
  // one that ends in a slash, comes out empty and counts as ledger.csv.
  std::string name = std::filesystem::path(request.get_param_value("name")).filename().string();
  if (name.empty()) name = "ledger.csv";
  try {
    ledger::Ledger ledger = session::readSiteLedgerBytes(request.body, name);
    Json rowErrors = Json::array();
    for (const audit::LedgerRowError& error : ledger.rowErrors) {
      rowErrors.push_back({{"line", error.line}, {"reason", error.reason}});
    }
    // Counted now, because the next line moves the ledger away; the row errors are copied above
    // for the same reason.
    const std::size_t agreements = ledger.agreements.size();
    const std::string id = uploads_.keep(name, std::move(ledger));
    answerJson(response, jsonText(Json{{"id", id}, {"source", name}, {"agreements", agreements},
                                       {"rowErrors", std::move(rowErrors)}}));
  } catch (const AutomationError& error) {
    answerApiError(response, 400, error);
  }
}

// Takes ID, ID.json and ID.csv; without an ending the answer is JSON.
void AuditRoutes::answerRecordedAudit(const httplib::Request& request, httplib::Response& response) {
  std::string name = request.matches[1].str();
  bool csv = false;
  if (name.ends_with(".csv")) {
    csv = true;
    name.resize(name.size() - 4);
  } else if (name.ends_with(".json")) {
    name.resize(name.size() - 5);
  }
  std::int64_t id = 0;
  // from_chars stops at the first character that is not a digit and still reports success, so
  // "12x" reads as 12; comparing end with the end of the name refuses it. A number too large for
  // the type sets error.
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  const bool isId = !name.empty() && error == std::errc() && end == name.data() + name.size() && id > 0;
  const auto unknown = [&] {
    answerApiError(response, 404, automation::code::kInvalidArgument, "no audit " + name + " in the history");
  };
  if (!isId) return unknown();
  // Memory first: it saves opening the history, and it is the only place that has the CSV.
  if (const auto kept = recent_.find(id)) {
    if (csv) {
      // The name can go into the header as it is, since the checks above leave nothing but digits
      // in it.
      response.set_header("Content-Disposition", "attachment; filename=\"audit-" + name + ".csv\"");
      response.set_content(kept->csv, "text/csv; charset=utf-8");
    } else {
      answerJson(response, kept->json);
    }
    return;
  }
  if (!options_.historyFile) return unknown();
  try {
    history::HistoryStore store = history::HistoryStore::open(*options_.historyFile);
    const auto audit = store.audit(id);
    if (!audit) return unknown();
    if (csv) {
      // The audit exists but its CSV does not, so the answer points to the JSON and does not call
      // the audit unknown.
      answerApiError(response, 404, automation::code::kDataNotAvailable,
                     "the CSV is kept for the server's recent audits only; audit " + name + " is at /api/audits/" +
                         name + ".json");
      return;
    }
    answerJson(response, jsonText(report::recordToJson(*audit), 2) + "\n");
  } catch (const AutomationError& failure) {
    answerApiError(response, 500, failure);
  }
}

void AuditRoutes::answerHistory(const httplib::Request& request, httplib::Response& response) {
  std::string domain;
  try {
    domain = auditDomainOf(request.get_param_value("domain"));
  } catch (const AutomationError& error) {
    answerApiError(response, 400, error);
    return;
  }
  // A server without a history answers with an empty list, not an error, once the domain has
  // proved valid.
  if (!options_.historyFile) {
    answerJson(response, jsonText(report::auditsToJson(domain, {})));
    return;
  }
  try {
    history::HistoryStore store = history::HistoryStore::open(*options_.historyFile);
    answerJson(response, jsonText(report::auditsToJson(domain, store.audits(domain))));
  } catch (const AutomationError& error) {
    answerApiError(response, 500, error);
  }
}

}  // namespace tevrak::web
