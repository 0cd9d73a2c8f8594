/*
 * Ties one running audit to the stored history. The constructor opens the store and fixes the
 * audit to compare with, rowChanges() compares single partners with it while the audit runs, and
 * record() writes the finished audit and keeps its new id. An audit named by the caller serves
 * both comparisons.
 */
#include "history/session_history.h"

#include <chrono>

#include "automation/automation_error.h"
#include "history/audit_recording.h"
#include "history/change_recording.h"
#include "history/since_choice.h"

namespace tevrak::history {

SessionHistory::SessionHistory(const std::filesystem::path& file, const std::string& since, const std::string& domain)
    : store_(HistoryStore::open(file)), domain_(domain) {
  if (!since.empty()) since_ = auditSince(store_, domain, since);
  // Stays empty when no audit was named and the site has none stored; rowChanges() then returns no
  // kinds.
  rowsCompareWith_ = since_ ? since_ : store_.latestAudit(domain);
}

std::vector<ChangeKind> SessionHistory::rowChanges(const audit::PartnerResult& partner, Milliseconds started) const {
  std::vector<ChangeKind> kinds;
  if (!rowsCompareWith_) return kinds;
  // The comparison works on whole audits, so the partner is wrapped in an audit of one row. The
  // row has no end time of its own, so the start stands for both.
  audit::AuditResult row;
  row.domain = domain_;
  row.partners.push_back(partner);
  row.partnerCount = 1;
  const AuditRecord record = recordOf(row, audit::AuditRequest{}, started, started, TEVRAK_VERSION);
  const AuditChanges changes = computeChanges(&*rowsCompareWith_, record);
  for (const PartnerChange* change : changes.of(partner.link.host)) {
    // A one-row audit lacks the earlier audit's other partners, so Gone would tell nothing about
    // this row.
    if (change->kind != ChangeKind::Gone) kinds.push_back(change->kind);
  }
  return kinds;
}

AuditChanges SessionHistory::record(const audit::AuditResult& result, const audit::AuditRequest& request,
                                    Milliseconds started, Milliseconds ended) {
  AuditRecord audit = recordOf(result, request, started, ended, TEVRAK_VERSION);
  try {
    AuditChanges changes = recordWithChanges(store_, audit, since_ ? &*since_ : nullptr);
    // Reached only when the recording did not throw, so a failure leaves the former id in place.
    recordedId_ = audit.id;
    return changes;
  } catch (const automation::AutomationError& error) {
    throw automation::AutomationError::failure("the audit could not be recorded in " + file().string() + ": " +
                                               error.description());
  }
}

Milliseconds millisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace tevrak::history
