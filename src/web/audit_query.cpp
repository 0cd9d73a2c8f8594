#include "web/audit_query.h"

#include <charconv>

#include "automation/automation_error.h"

namespace tevrak::web {

using automation::AutomationError;

namespace {

constexpr std::size_t kLongestHostName = 253;

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isPort(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

}  // namespace

std::string auditDomainOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view host = text.substr(0, colon);
  bool valid = !host.empty() && host.size() <= kLongestHostName && host.front() != '.' && host.front() != '-' &&
               host.find("..") == std::string_view::npos;
  for (char c : host) valid = valid && isHostCharacter(c);
  if (colon != std::string_view::npos) valid = valid && isPort(text.substr(colon + 1));
  if (!valid) {
    throw AutomationError::invalidArgument(text.empty() ? "the domain to audit is missing (?domain=example.com)"
                                                        : "not a domain to audit (a host name such as example.com)");
  }
  std::string domain(text);
  for (char& c : domain) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return domain;
}

audit::AuditRequest auditRequestOf(std::string_view domain, std::string_view jobs) {
  audit::AuditRequest request;
  request.domain = auditDomainOf(domain);
  if (!jobs.empty()) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), count);
    if (error != std::errc() || end != jobs.data() + jobs.size() || count < 1 || count > audit::kMaxJobs) {
      throw AutomationError::invalidArgument("jobs must be a number from 1 to " + std::to_string(audit::kMaxJobs));
    }
    request.jobs = count;
  }
  return request;
}

}  // namespace tevrak::web
