/*
 * Turns the text of a request's domain and jobs into an AuditRequest, or throws an AutomationError
 * that says what is wrong; empty jobs leave the request's default.
 */
#include "web/audit_query.h"

#include <charconv>

#include "automation/automation_error.h"
#include "session/site_input.h"

namespace tevrak::web {

using automation::AutomationError;

std::string auditDomainOf(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    throw AutomationError::invalidArgument("the domain to audit is missing (?domain=example.com)");
  }
  return session::readSiteInput(text).domain;
}

audit::AuditRequest auditRequestOf(std::string_view domain, std::string_view jobs) {
  audit::AuditRequest request;
  request.domain = auditDomainOf(domain);
  if (!jobs.empty()) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), count);
    // from_chars stops at the first character that is no digit, so the end is checked too: "8x"
    // reads 8 and is refused, as are "0" and a number that overflows.
    if (error != std::errc() || end != jobs.data() + jobs.size() || count < 1 || count > audit::kMaxJobs) {
      throw AutomationError::invalidArgument("jobs must be a number from 1 to " + std::to_string(audit::kMaxJobs));
    }
    request.jobs = count;
  }
  return request;
}

}  // namespace tevrak::web
