// AuditSession: one audit of one site or many, as every program runs it:
// the sites read by one rule (site_input.h), the settings, the page cap
// and where the tasks run (this machine's worker pages, or the workers of
// a Redis); then it runs the audit, records it in the history (an
// interrupted audit too, marked so), computes the changes since the last
// audit, posts them to the web hook and says what it came to as an
// ExitStatus. Observers see the rows as they finish; what is shown of
// them, and where, is the caller's.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_run.h"
#include "automation/automation_error.h"
#include "history/audit_changes.h"
#include "history/audit_series.h"
#include "history/change_filter.h"
#include "history/session_history.h"
#include "host/web_application.h"
#include "ledger/ledger_file.h"
#include "session/exit_status.h"

namespace tevrak::session {

// Where the call tasks run: this machine's worker pages unless a Redis
// address is given, then the workers that take tasks from it.
struct TaskPlace {
  std::string redisUrl;  // empty for this machine
  std::chrono::seconds redisWait{60};
  bool pacePerWorker = false;
};

struct SessionRequest {
  // The sites' domains, each as readSiteInput gives it; a repeated one is
  // audited once.
  std::vector<std::string> domains;
  // The same for every site (its domain is not used); the page cap
  // (maxPageBytes) among them.
  audit::AuditRequest settings;
  TaskPlace place;
  // The history to record into and compare with; nullopt for none.
  std::optional<std::filesystem::path> historyFile;
  std::string since;  // the audit to compare with (since_choice.h); empty for the latest
  // The verdicts, and the changes since the last audit, that make the
  // status Attention.
  std::vector<audit::Verdict> failOn = defaultFailOn();
  history::ChangeFilter failOnChanges;
  // The exchange ledger that every site's partners are compared with, and
  // the name it goes by in the reports; nullopt for none.
  std::optional<ledger::Ledger> ledger;
  std::string ledgerSource;
  // The ledger's findings that make the status Attention: all of them
  // unless --fail-on says otherwise.
  std::vector<audit::LedgerFinding> failOnFindings{std::begin(audit::kLedgerFindings), std::end(audit::kLedgerFindings)};
  std::string notifyUrl;  // where to POST the changes, when there are any; empty for nowhere
  // Each recorded site's recent audits too, for the HTML report's chart.
  bool wantTrend = false;

  // Every verdict that needs attention.
  static std::vector<audit::Verdict> defaultFailOn();
};

// What --fail-on names: "none", or verdict, ledger finding and change
// names separated by commas (the option may also be repeated). A name may
// be several ("failed", "nofollow", "anchor-changed"): each goes to each. Throws AutomationError (invalid
// argument) naming a name that is neither.
void chooseFailOn(const std::vector<std::string>& items, SessionRequest& request);

// The ledger read by the audit's domain rule (site_input.h); throws as
// ledger::readLedgerFile does.
ledger::Ledger readSiteLedger(const std::filesystem::path& file);
// The same for a ledger's bytes, in the format its file name says.
ledger::Ledger readSiteLedgerBytes(std::string_view bytes, const std::filesystem::path& name);

// "SITE=FILE": a site's domain (by the domain rule) and its ledger's file.
// Throws AutomationError (invalid argument) for a text without both.
std::pair<std::string, std::filesystem::path> readSiteLedgerChoice(std::string_view text);

struct SessionObserver {
  // The run's progress and rows; a site is its index in domains().
  audit::RunObserver run;
  // A line for the person or the log as it is: "recorded in FILE", Redis
  // waiting; may be empty.
  std::function<void(const std::string&)> log;
  // Something that went wrong and did not stop the rest: a history that
  // could not be written, a notice that failed, Redis that cannot be used.
  std::function<void(const std::string&)> problem;
};

// What one site came to.
struct SiteOutcome {
  audit::SiteAudit site;
  // The changes since the audit compared with, once recorded.
  std::optional<history::AuditChanges> changes;
  std::int64_t recordedId = 0;  // 0 when not recorded
  // Why the site failed: getLinks' error, or the home page's failure line.
  std::optional<std::string> failure;
  std::string historyError;  // why it could not be recorded
  // With wantTrend, the site's recent audits, this one among them; none
  // when the history cannot give them (the report then has no chart).
  std::optional<history::SiteSeries> trend;
  ExitStatus status = ExitStatus::Success;
};

struct SessionOutcome {
  std::vector<SiteOutcome> sites;  // as domains() lists them
  ExitStatus status = ExitStatus::Success;
  // The component could not be made: nothing was checked.
  std::optional<automation::AutomationError> activationFailure;
  // Redis went away for longer than its wait: the partners done are in the
  // rows, the rest in notReached; nothing was recorded.
  std::optional<automation::AutomationError> runnerFailure;
  std::size_t notChecked = 0;
};

class AuditSession {
 public:
  // Opens each site's history first, so that a history that cannot be
  // used stops the audit before any partner is checked: throws its
  // AutomationError.
  explicit AuditSession(SessionRequest request);
  AuditSession(const AuditSession&) = delete;
  AuditSession& operator=(const AuditSession&) = delete;

  const std::vector<std::string>& domains() const noexcept { return domains_; }
  const SessionRequest& request() const noexcept { return request_; }
  // The history of a site, for the rows' changes while the audit runs;
  // nullptr without one.
  const history::SessionHistory* history(std::size_t site) const;

  // Runs the audit once, records it, posts the notice; with stopRequested,
  // what was checked is recorded, marked interrupted.
  SessionOutcome run(const host::WebApplication& application, const SessionObserver& observer = {});

 private:
  SessionRequest request_;
  std::vector<std::string> domains_;
  std::vector<std::optional<history::SessionHistory>> histories_;
};

}  // namespace tevrak::session
