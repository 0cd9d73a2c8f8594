// The audit that --since names: an audit's id ("12") or a date
// ("2026-12-11", local time), meaning the site's latest audit that started
// on or before that day.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/audit_record.h"
#include "history/history_store.h"

namespace tevrak::history {

// Throws AutomationError (invalid argument) for text that is neither an id
// nor a date, an id of no audit or of another site's audit, or a date
// before the site's first audit.
AuditRecord auditSince(HistoryStore& store, const std::string& domain, const std::string& text);

// The two audits to compare, older first, as `tevrak diff` names them: A
// and B as given, A and the latest, or (none given) the latest two.
// Throws AutomationError (invalid argument) as auditSince does, and when
// the site has fewer than two audits.
std::pair<AuditRecord, AuditRecord> auditsToCompare(HistoryStore& store, const std::string& domain,
                                                    const std::vector<std::string>& audits);

}  // namespace tevrak::history
