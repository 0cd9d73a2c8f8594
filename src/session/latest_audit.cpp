/*
 * Opens the existing history first and reduces the site's text to a domain second, so when both
 * are bad the history's error is the one thrown.
 */
#include "session/latest_audit.h"

#include <optional>

#include "automation/automation_error.h"
#include "session/history_choice.h"
#include "session/site_input.h"

namespace tevrak::session {

history::AuditRecord latestAuditOf(std::string_view site, const std::string& databaseFile) {
  history::HistoryStore store = openExistingHistory(databaseFile);
  const std::string domain = siteDomainOf(site);
  std::optional<history::AuditRecord> audit = store.latestAudit(domain);
  if (!audit) throw automation::AutomationError::invalidArgument("no audit of " + domain + " in the history");
  // *audit is an lvalue, so without the move the record would be copied.
  return std::move(*audit);
}

}  // namespace tevrak::session
