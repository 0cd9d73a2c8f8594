/*
 * Dates the failures, compares the audit with the latest stored one and records it. The latest
 * audit is fetched before recording, so the new one isn't compared with itself.
 */
#include "history/change_recording.h"

namespace tevrak::history {

AuditChanges recordWithChanges(HistoryStore& store, AuditRecord& audit, const AuditRecord* compareWith) {
  const std::optional<AuditRecord> latest = store.latestAudit(audit.domain);
  const AuditRecord* previous = latest ? &*latest : nullptr;
  carryFailingSince(previous, audit);
  const AuditChanges sinceLatest = computeChanges(previous, audit);
  store.record(audit, static_cast<std::int64_t>(sinceLatest.changes.size()));
  return compareWith ? computeChanges(compareWith, audit) : sinceLatest;
}

}  // namespace tevrak::history
