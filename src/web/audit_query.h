// The query of GET /api/audit: ?domain=D[&jobs=N]. The domain is read by
// the rule of `tevrak audit` (session/site_input.h): an address, a name in
// any letter case, an international name all give the ASCII host, so that
// no odd text reaches the component, the history or the log.
#pragma once

#include <string>
#include <string_view>

#include "audit/audit_request.h"

namespace tevrak::web {

// The domain to audit. Throws AutomationError (invalid argument) for a
// text that holds no host name, empty text included.
std::string auditDomainOf(std::string_view text);

// The request for the domain and the jobs ("" for the default, else 1 to
// audit::kMaxJobs). Throws AutomationError (invalid argument) naming the
// parameter that is wrong.
audit::AuditRequest auditRequestOf(std::string_view domain, std::string_view jobs);

}  // namespace tevrak::web
