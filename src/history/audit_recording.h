// recordOf: an audit's result as the history keeps it.
#pragma once

#include <string>

#include "audit/audit_request.h"
#include "history/audit_record.h"

namespace tevrak::history {

// The record of an audit that the request asked for and that ran from
// started to ended, by this program's version. Its partners are the home
// page's list in order: those checked, those ignored and those that a
// stop left unchecked.
AuditRecord recordOf(const audit::AuditResult& result, const audit::AuditRequest& request, Milliseconds started,
                     Milliseconds ended, const std::string& version);

}  // namespace tevrak::history
