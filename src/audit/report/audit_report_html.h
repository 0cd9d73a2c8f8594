// The audit as a self-contained HTML page (`tevrak audit --html FILE`): a
// summary at the top (partners, linking back, nofollow, failed), then the
// partners in groups of ten as getLinks' group counter counts them, with
// the yes and no images embedded as data addresses, so the page needs
// nothing beside itself. Every text from the web is escaped; the page holds
// no script and loads nothing.
#pragma once

#include <string>

#include "audit/audit_result.h"
#include "history/audit_changes.h"

namespace tevrak::audit::report {

// With changes, the page leads with them.
std::string auditToHtml(const AuditResult& result, const history::AuditChanges* changes = nullptr);

}  // namespace tevrak::audit::report
