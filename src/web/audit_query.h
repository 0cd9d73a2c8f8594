// The query of GET /api/audit: ?domain=D[&jobs=N]. The page reduces what a
// user types (an address, an international name) to the ASCII host before
// it asks; the server takes nothing else, so no odd text reaches the
// component, the history or the log.
#pragma once

#include <string>
#include <string_view>

#include "audit/audit_request.h"

namespace tevrak::web {

// A host name of letters, digits, "-" and ".", with an optional ":PORT";
// letter case lowered. Throws AutomationError (invalid argument) for
// anything else, empty text included.
std::string auditDomainOf(std::string_view text);

// The request for the domain and the jobs ("" for the default, else 1 to
// audit::kMaxJobs). Throws AutomationError (invalid argument) naming the
// parameter that is wrong.
audit::AuditRequest auditRequestOf(std::string_view domain, std::string_view jobs);

}  // namespace tevrak::web
