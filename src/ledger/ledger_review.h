// The ledger against an audit: which agreed partners our home page lacks,
// and for each checked partner its agreement and what differs from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_result.h"
#include "ledger/ledger_file.h"

namespace tevrak::ledger {

// Sets result.ledger and each checked partner's ledger. Partners match
// agreements by host, a leading "www." ignored on both sides. A home page
// that gave no page yields no findings: nothing can be told of it.
void reviewLedger(const Ledger& ledger, std::string source, audit::AuditResult& result, const SiteRule& siteRule);

// What differs from the agreement on a partner that the audit checked:
// backLinkText as the page writes it (nullopt without an anchor back),
// checkedAddress the page it was read on (after redirects).
std::vector<audit::LedgerFinding> agreementFindings(const audit::Agreement& agreement,
                                                    const std::optional<std::string>& backLinkText,
                                                    std::string_view checkedAddress);

// The key by which partners match agreements: the host under the domain
// rule, a leading "www." dropped.
std::string partnerKey(const std::string& host, const SiteRule& siteRule);
std::string agreementKey(const audit::Agreement& agreement);

// One checked partner against the ledger: its agreement and findings, as
// reviewLedger gives them (rows shown while the audit runs).
void reviewPartner(const Ledger& ledger, audit::PartnerResult& partner, const SiteRule& siteRule);

// Two anchor texts count as the same with runs of white space as one space,
// white space at the ends and ASCII case ignored.
bool sameAnchorText(std::string_view agreed, std::string_view found);

// Two paths on a site count as the same page with a final "index.*" or
// "default.*" taken for its folder, and the query kept: "/" and
// "/index.html" are the home page.
bool samePage(std::string_view agreed, std::string_view found);

// The path (and query) of an absolute address; "/" without one.
std::string pathOfAddress(std::string_view address);

}  // namespace tevrak::ledger
