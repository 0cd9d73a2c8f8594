// The last audit of a site in a history that must already exist: what
// `tevrak ledger` starts from, without auditing anything.
#pragma once

#include <string>
#include <string_view>

#include "history/audit_record.h"

namespace tevrak::session {

// The latest audit of site (any text readSiteInput takes) in the history
// of historyFileOf(databaseFile). Throws AutomationError when the site
// cannot be read, the history cannot be opened or holds no audit of it.
history::AuditRecord latestAuditOf(std::string_view site, const std::string& databaseFile);

}  // namespace tevrak::session
