/*
 * Plans a next run for each scheduled site and carries the runs out on one background thread. The
 * loop picks the earliest plan, sleeps until it is due, takes an audit slot and the site's hold,
 * audits, and then plans that site's next run. One mutex guards the plans and the stop flag; it is
 * released during an audit, since the audit's stop check takes it too. Destruction raises the
 * flag, wakes the thread and joins it.
 */
#include "web/scheduled_audits.h"

#include <algorithm>
#include <chrono>

#include "automation/automation_error.h"
#include "history/history_store.h"
#include "history/session_history.h"
#include "log_text.h"
#include "session/audit_session.h"
#include "web/audit_query.h"

namespace tevrak::web {

namespace {

using automation::AutomationError;
using history::millisecondsNow;

// How long a due audit waits when every slot is taken or its site is
// being audited, before it looks again.
constexpr history::Milliseconds kBusyWait = 2000;

std::optional<history::Milliseconds> lastAuditOf(const std::optional<std::filesystem::path>& file,
                                                 const std::string& site) {
  if (!file) return std::nullopt;
  try {
    history::HistoryStore store = history::HistoryStore::open(*file);
    if (const auto latest = store.latestAudit(site)) return latest->started;
  } catch (const AutomationError& error) {
    // A history that fails to open or answer is logged and then counts as no earlier audit, so
    // planning goes on.
    logLine("serve: " + error.description());
  }
  return std::nullopt;
}

}  // namespace

ScheduledAudits::ScheduledAudits(WebServer& server, AuditSlots& slots, RunningSites& running,
                                 ScheduledAuditOptions options)
    : server_(server), slots_(slots), running_(running), options_(std::move(options)) {
  const history::Milliseconds now = millisecondsNow();
  for (const ScheduleEntry& entry : options_.entries) {
    planned_.push_back({entry, firstRun(entry, now, lastAuditOf(options_.historyFile, entry.site))});
  }
  // Started last, when the plans are complete; with no entries there is no thread, so run can rely
  // on planned_ not being empty.
  if (!planned_.empty()) thread_ = std::thread([this] { run(); });
}

ScheduledAudits::~ScheduledAudits() {
  {
    // Set under the mutex, so it cannot fall between run's test of the flag and its wait, where
    // the wake-up would be lost.
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::vector<ScheduledSite> ScheduledAudits::sites() const {
  std::lock_guard guard(mutex_);
  std::vector<ScheduledSite> sites;
  for (const Planned& planned : planned_) {
    sites.push_back({planned.entry.site, planned.entry.every, planned.next, planned.running});
  }
  return sites;
}

void ScheduledAudits::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto due = std::min_element(planned_.begin(), planned_.end(),
                                      [](const Planned& a, const Planned& b) { return a.next < b.next; });
    const history::Milliseconds now = millisecondsNow();
    if (due->next > now) {
      // Woken early or not, the loop starts over and tests the flag and the clock again.
      wake_.wait_for(lock, std::chrono::milliseconds(due->next - now));
      continue;
    }
    auto slot = slots_.tryTake();
    // The site is claimed only once a slot is in hand, so a full server does not mark it as
    // running.
    auto hold = slot ? running_.holdAlone(due->entry.site) : nullptr;
    if (!hold) {
      // Busy: the same run, a little later.
      wake_.wait_for(lock, std::chrono::milliseconds(kBusyWait));
      continue;
    }
    const std::size_t index = static_cast<std::size_t>(due - planned_.begin());
    planned_[index].running = true;
    const std::string site = planned_[index].entry.site;
    // sites() and stopRequested lock this non-recursive mutex; holding it through the audit would
    // block the one and deadlock the other.
    lock.unlock();
    audit(site);
    hold.reset();
    slot.reset();
    lock.lock();
    planned_[index].running = false;
    // Reached after a failed audit too, since audit() catches AutomationError, so a failing site
    // gets a new plan as well.
    planned_[index].next = runAfter(planned_[index].entry, planned_[index].next, millisecondsNow());
  }
}

void ScheduledAudits::audit(const std::string& site) {
  try {
    session::SessionRequest request;
    request.settings = auditRequestOf(site, "");
    request.domains = {request.settings.domain};
    request.historyFile = options_.historyFile;
    request.notifyUrl = options_.notifyUrl;
    // Ledgers are looked up by the domain auditRequestOf worked out, not by the schedule's own
    // text.
    if (const auto ledger = options_.ledgers.find(request.settings.domain); ledger != options_.ledgers.end()) {
      request.ledger = session::readSiteLedger(ledger->second);
      request.ledgerSource = ledger->second.filename().string();
    }
    session::AuditSession audit(std::move(request));
    logLine("serve: the scheduled audit of " + site + " starts");
    session::SessionObserver observer;
    observer.run.stopRequested = [this] {
      std::lock_guard guard(mutex_);
      return stopping_ || server_.stopRequested();
    };
    observer.problem = [&site](const std::string& text) {
      logLine("serve: the scheduled audit of " + site + ": " + text);
    };
    const session::SessionOutcome outcome = audit.run(server_.application(), observer);
    if (outcome.sites.empty()) return;
    const session::SiteOutcome& done = outcome.sites.front();
    // An outcome with neither a failure nor changes is not logged.
    if (done.failure) {
      logLine("serve: the scheduled audit of " + site + " failed: " + *done.failure);
    } else if (done.changes) {
      logLine("serve: the scheduled audit of " + site + " is recorded as audit " + std::to_string(done.recordedId) +
              ", " + std::to_string(done.changes->changes.size()) + " changes");
    }
  } catch (const AutomationError& error) {
    logLine("serve: the scheduled audit of " + site + " failed: " + error.description());
  }
}

}  // namespace tevrak::web
