// The audit as one JSON document, every field included (`tevrak audit
// --json`). Absent values are null; texts are UTF-8 as the pages gave them.
#pragma once

#include <nlohmann/json.hpp>

#include "audit/audit_result.h"

namespace tevrak::audit::report {

nlohmann::json auditToJson(const AuditResult& result);

}  // namespace tevrak::audit::report
