/*
 * Compares a ledger with the outcome of an audit. Hosts from the audit and sites from the ledger
 * are reduced to the same kind of key, and equal keys make a pair. For a checked partner the pair
 * is then compared by anchor text and page, both normalised first. reviewLedger also gathers the
 * hosts seen on our page, so that the agreements left over can be listed as dropped.
 */
#include "ledger/ledger_review.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "report/anchor_text.h"

namespace tevrak::ledger {

namespace {

using audit::Agreement;
using audit::LedgerFinding;

// Case matters here and one prefix is removed, so callers pass a host already in lower case.
std::string withoutWww(std::string host) {
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

// White space only sets a flag, and the single space is written when another character follows.
// Leading and trailing runs thus vanish: " Tea  Garden\n" becomes "tea garden". Bytes outside
// ASCII pass unchanged, which keeps UTF-8 text intact.
std::string foldedText(std::string_view text) {
  std::string folded;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      space = !folded.empty();
      continue;
    }
    if (space) folded += ' ';
    space = false;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

std::string pageKey(std::string_view path) {
  std::string_view query;
  // The query is split off first, so a slash inside it cannot be taken for the end of the folder.
  // "/index.html?page=1" ends up as "/?page=1".
  if (const std::size_t mark = path.find('?'); mark != std::string_view::npos) {
    query = path.substr(mark);
    path = path.substr(0, mark);
  }
  const std::size_t slash = path.rfind('/');
  const std::string last = automation::toLowerAscii(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  // Without a slash, npos + 1 wraps to 0, so a bare "index.html" leaves an empty path, which
  // becomes "/" below. Only the file name is compared in lower case; the folders keep theirs.
  if (last.starts_with("index.") || last.starts_with("default.")) path = path.substr(0, slash + 1);
  std::string key(path.empty() ? "/" : path);
  key += query;
  return key;
}

}  // namespace

std::string partnerKey(const std::string& host, const SiteRule& siteRule) {
  try {
    return withoutWww(siteRule(host));
  } catch (const automation::AutomationError&) {
    // A host that the rule refuses still gets a key, so one odd link cannot stop the review.
    return withoutWww(automation::toLowerAscii(host));
  }
}

// The rule is not applied again, so the site must already be in the form the rule gives.
std::string agreementKey(const Agreement& agreement) { return withoutWww(agreement.site); }

std::vector<LedgerFinding> agreementFindings(const Agreement& agreement, const std::optional<std::string>& backLinkText,
                                             std::string_view checkedAddress) {
  std::vector<LedgerFinding> findings;
  // Without a link back there is no text or page to compare, so the result is empty and not a list
  // of differences.
  if (!backLinkText) return findings;
  // An agreement that names no anchor text accepts any. The text is decoded first because it is
  // held as the page's markup writes it.
  if (!agreement.theirAnchor.empty() && !sameAnchorText(agreement.theirAnchor, report::decodedText(*backLinkText))) {
    findings.push_back(LedgerFinding::AnchorChanged);
  }
  if (!samePage(agreement.page, pathOfAddress(checkedAddress))) findings.push_back(LedgerFinding::NotOnAgreedPage);
  return findings;
}

bool sameAnchorText(std::string_view agreed, std::string_view found) { return foldedText(agreed) == foldedText(found); }

bool samePage(std::string_view agreed, std::string_view found) { return pageKey(agreed) == pageKey(found); }

std::string pathOfAddress(std::string_view address) {
  const std::size_t scheme = address.find("://");
  std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t start = rest.find_first_of("/?");
  if (start == std::string_view::npos) return "/";
  // A query straight after the host is the home page's.
  return (rest[start] == '?' ? "/" : "") + std::string(rest.substr(start));
}

void reviewPartner(const Ledger& ledger, audit::PartnerResult& partner, const SiteRule& siteRule) {
  // Clears what an earlier review left, so a partner can be reviewed again.
  partner.ledger = {};
  const std::string key = partnerKey(partner.link.host, siteRule);
  // A ledger holds some hundreds of rows (kMostAgreements at most): a look
  // along them, without a copy, costs less than a map built for every row.
  const auto found = std::find_if(ledger.agreements.begin(), ledger.agreements.end(), [&](const Agreement& agreement) {
    std::string_view site = agreement.site;
    if (site.starts_with("www.")) site.remove_prefix(4);
    return site == key;
  });
  if (found == ledger.agreements.end()) {
    partner.ledger.findings.push_back(LedgerFinding::NotInLedger);
    return;
  }
  partner.ledger.agreement = *found;
  // The text counts only when the link back is an anchor. The page is taken from the final
  // address, since a redirect may have led elsewhere.
  partner.ledger.findings = agreementFindings(*found, partner.backLinkAnchor ? partner.backLinkText : std::nullopt,
                                              audit::finalAddressOf(partner.fetch, partner.link.address));
}

void reviewLedger(const Ledger& ledger, std::string source, audit::AuditResult& result, const SiteRule& siteRule) {
  audit::LedgerReview review;
  review.source = std::move(source);
  review.rowErrors = ledger.rowErrors;
  review.agreements = ledger.agreements.size();
  // Without our page every agreement would look dropped, so just the source, the row errors and
  // the count are passed on.
  if (result.homePageFailure) {
    result.ledger = std::move(review);
    return;
  }
  std::set<std::string> onOurPage;
  const auto note = [&](const audit::PartnerLink& link) { onOurPage.insert(partnerKey(link.host, siteRule)); };
  // Links left out or not reached still stand on our page, so their agreements must not be listed
  // as dropped.
  for (const audit::PartnerLink& link : result.ignored) note(link);
  for (const audit::PartnerLink& link : result.notReached) note(link);
  for (audit::PartnerResult& partner : result.partners) {
    onOurPage.insert(partnerKey(partner.link.host, siteRule));
    reviewPartner(ledger, partner, siteRule);
  }
  for (const Agreement& agreement : ledger.agreements) {
    if (!onOurPage.contains(agreementKey(agreement))) review.dropped.push_back(agreement);
  }
  result.ledger = std::move(review);
}

}  // namespace tevrak::ledger
