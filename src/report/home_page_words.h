// How every report words a home page that gave no page, or that gave a
// page without a partner link: the site's own outcome, above its rows.
#pragma once

#include <optional>
#include <string>

#include "audit/audit_result.h"

namespace tevrak::report {

// "http://example.com/": the address the audit read the home page at.
std::string homePageAddress(const std::string& domain);

// The cause in a few words, as a failed partner's cell words it: "HTTP
// 404", "empty page", "redirect loop", "DNS", ...
std::string homePageCauseLabel(const audit::HomePageFailure& failure);

// The sentence for the site: "The home page http://example.com/ answered
// HTTP 404: no partner could be read."
std::string homePageFailureLine(const std::string& domain, const audit::HomePageFailure& failure);

// For an audit whose home page gave a page but no partner to check: "No
// partner links found on http://example.com/." (or that every one was on
// the ignore list); nullopt when there were partners to check or the home
// page failed.
std::optional<std::string> noPartnersLine(const audit::AuditResult& audit);

// The JSON and CSV name of the cause: the fault's name, or for a home page
// that did not answer, the request's cause ("dns", "refused", ...).
std::string homePageCauseName(const audit::HomePageFailure& failure);

}  // namespace tevrak::report
