// The audit as one JSON document, every field included (`tevrak audit
// --json`). Absent values are null; texts are UTF-8 as the pages gave them.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>

#include "audit/audit_result.h"
#include "history/audit_changes.h"

namespace tevrak::report {

// With changes, the document also holds them (see change_report.h).
// One partner's row as the document's "partners" list holds it; snapshot
// ages count from auditDay (the audit's local day).
nlohmann::json partnerToJson(const audit::PartnerResult& partner, std::chrono::sys_days auditDay);

// The home page's failure: address, fault ("http-status", "empty", ...),
// cause, httpStatus and the request's own words in detail; null when the
// home page gave a page.
nlohmann::json homePageFailureJson(const audit::AuditResult& result);

nlohmann::json auditToJson(const audit::AuditResult& result, const history::AuditChanges* changes = nullptr);

}  // namespace tevrak::report
