// SessionHistory: the history side of one audit: opened before the audit,
// so that a history that cannot be used stops it before any partner is
// checked, and written once the audit is done, with the changes since the
// audit chosen to compare with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_request.h"
#include "history/audit_changes.h"
#include "history/history_store.h"

namespace tevrak::history {

class SessionHistory {
 public:
  // Opens the history and finds the audit that since names (since_choice.h;
  // empty for the site's latest). Throws AutomationError naming the file
  // when either fails.
  SessionHistory(const std::filesystem::path& file, const std::string& since, const std::string& domain);

  // Records the audit in one transaction and returns its changes. Throws
  // AutomationError naming the file when the recording fails.
  AuditChanges record(const audit::AuditResult& result, const audit::AuditRequest& request, Milliseconds started,
                      Milliseconds ended);

  // One partner's changes as soon as its row is complete, against the audit
  // that the recorded audit will be compared with: what a stream of rows
  // says of each (new, lost, nofollow, failed, ...; never gone, which no
  // row of this audit stands for). Empty for the site's first audit.
  std::vector<ChangeKind> rowChanges(const audit::PartnerResult& partner, Milliseconds started) const;

  const std::filesystem::path& file() const noexcept { return store_.file(); }
  HistoryStore& store() noexcept { return store_; }
  // The id of the audit that record() recorded last; 0 before.
  std::int64_t recordedId() const noexcept { return recordedId_; }

 private:
  HistoryStore store_;
  std::optional<AuditRecord> since_;
  std::string domain_;
  // The audit the rows are compared with while the audit runs: since_, or
  // the site's latest, read once before it starts.
  std::optional<AuditRecord> rowsCompareWith_;
  std::int64_t recordedId_ = 0;
};

// Now, as the history counts time.
Milliseconds millisecondsNow();

}  // namespace tevrak::history
