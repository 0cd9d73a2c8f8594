#include "history/session_history.h"

#include <chrono>

#include "automation/automation_error.h"
#include "history/audit_recording.h"
#include "history/change_recording.h"
#include "history/since_choice.h"

namespace tevrak::history {

SessionHistory::SessionHistory(const std::filesystem::path& file, const std::string& since, const std::string& domain)
    : store_(HistoryStore::open(file)) {
  if (!since.empty()) since_ = auditSince(store_, domain, since);
}

AuditChanges SessionHistory::record(const audit::AuditResult& result, const audit::AuditRequest& request,
                                    Milliseconds started, Milliseconds ended) {
  AuditRecord audit = recordOf(result, request, started, ended, TEVRAK_VERSION);
  try {
    AuditChanges changes = recordWithChanges(store_, audit, since_ ? &*since_ : nullptr);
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
