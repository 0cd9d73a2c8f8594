// The audit's domain rule (?domain= and ?jobs= of /api/audit, the same as
// the command line's), on any text: it refuses with the automation error,
// or gives a host name of lower-case letters, digits, "-", "_" and "." (no
// empty label, none that starts with "-" or "."), at most 253 long, with at
// most a port of 1 to 65535, which the rule reads back as itself. The input
// is the domain, a NUL, the jobs.
#include <charconv>
#include <string>

#include "automation/automation_error.h"
#include "fuzz_check.h"
#include "web/audit_query.h"

namespace {

using tevrak::fuzz::check;

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

void checkDomain(std::string_view, const std::string& domain) {
  check(tevrak::web::auditDomainOf(domain) == domain, "a domain that the rule does not read back as itself", domain);
  const std::size_t colon = domain.find(':');
  const std::string_view host = std::string_view(domain).substr(0, colon);
  check(!host.empty() && host.size() <= 253, "a host of no length or too long", domain);
  for (char c : host) check(isHostCharacter(c), "a host with a character a host name has not", domain);
  check(host.front() != '.' && host.front() != '-' && host.find("..") == std::string_view::npos,
        "a host with an empty label or one that starts with -", domain);
  if (colon == std::string::npos) return;
  const std::string_view port = std::string_view(domain).substr(colon + 1);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  check(error == std::errc() && end == port.data() + port.size() && number >= 1 && number <= 65535,
        "a port that is no port", domain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = tevrak::fuzz::splitAtNul(tevrak::fuzz::asText(data, size), 2);
  try {
    checkDomain(parts[0], tevrak::web::auditDomainOf(parts[0]));
  } catch (const tevrak::automation::AutomationError& error) {
    check(error.code() == tevrak::automation::code::kInvalidArgument, "a refusal that is not an invalid argument");
  }
  try {
    const tevrak::audit::AuditRequest request = tevrak::web::auditRequestOf(parts[0], parts[1]);
    checkDomain(parts[0], request.domain);
    check(request.jobs >= 1 && request.jobs <= tevrak::audit::kMaxJobs, "jobs out of range");
  } catch (const tevrak::automation::AutomationError& error) {
    check(error.code() == tevrak::automation::code::kInvalidArgument, "a refusal that is not an invalid argument");
  }
  return 0;
}
