// What `tevrak history` and `tevrak diff` print: a site's audits, one
// partner's timeline, and the changes between two audits, each as a
// terminal table or text and as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "history/audit_changes.h"
#include "history/history_store.h"

namespace tevrak::report {

std::string auditsToTable(const std::vector<history::AuditListing>& audits);
nlohmann::json auditsToJson(const std::string& domain, const std::vector<history::AuditListing>& audits);

// One recorded audit: its id, domain, times, options, version and every
// partner as the history keeps it.
nlohmann::json recordToJson(const history::AuditRecord& audit);

std::string timelineToTable(const std::vector<history::PartnerMoment>& timeline);
nlohmann::json timelineToJson(const std::string& domain, const std::string& host,
                              const std::vector<history::PartnerMoment>& timeline);

// "4 changes from audit 3 (2026-12-11 14:03) to audit 5 (2026-12-18 14:05):"
// and one line per change: its kind, then the sentence.
std::string diffToText(const history::AuditRecord& from, const history::AuditRecord& to,
                       const history::AuditChanges& changes);
nlohmann::json diffToJson(const history::AuditRecord& from, const history::AuditRecord& to,
                          const history::AuditChanges& changes);

}  // namespace tevrak::report
