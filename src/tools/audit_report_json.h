// The audit as one JSON document, every field included (`tevrak audit
// --json`). Absent values are null; texts are UTF-8 as the pages gave them.
#pragma once

#include <nlohmann/json.hpp>

#include "history/audit_changes.h"
#include "tools/audit_result.h"

namespace tevrak::tools {

// With changes, the document also holds them (see change_report.h).
nlohmann::json auditToJson(const AuditResult& result, const history::AuditChanges* changes = nullptr);

}  // namespace tevrak::tools
