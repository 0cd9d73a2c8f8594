// A domain rule for the ledger's tests, standing in for the audit's: the
// scheme, path and a trailing dot dropped, letters lowered; a text with a
// space or nothing left is no host.
#pragma once

#include <string>
#include <string_view>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"

namespace tevrak::ledger {

inline std::string testSiteRule(std::string_view text) {
  std::string host = automation::toLowerAscii(text);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (host.starts_with(scheme)) host.erase(0, scheme.size());
  }
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.ends_with('.')) host.pop_back();
  if (host.empty() || host.find(' ') != std::string::npos) {
    throw automation::AutomationError::invalidArgument("not a host name: " + host);
  }
  return host;
}

}  // namespace tevrak::ledger
