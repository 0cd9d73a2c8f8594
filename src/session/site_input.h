// What a webmaster types for the site to audit, reduced to the domain that
// getLinks takes: "site.com", "http://site.com/", "https://site.com/any/path"
// and "SITE.com." all give "site.com"; an international name gives its
// ASCII form ("茶园.example" gives "xn--...example").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tevrak::session {

struct SiteInput {
  std::string domain;
  // Says what was changed, when something was: "auditing site.com: the
  // scheme dropped, the path dropped". nullopt when the input was the
  // domain already.
  std::optional<std::string> note;
};

// Throws AutomationError (invalid argument) for a text that holds no host
// name, or a name that IDNA refuses.
SiteInput readSiteInput(std::string_view text);

// readSiteInput(text).domain: the one rule by which a site's text names a
// domain, for the audit, the history and the ledger alike.
std::string siteDomainOf(std::string_view text);

}  // namespace tevrak::session
