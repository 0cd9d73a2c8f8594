/*
 * Turns the result of an audit into the plain record that the history stores. recordOf copies the
 * facts about the whole audit, then makes one PartnerRecord for each entry of the result's three
 * lists: checkedRecord adds what the check found to the fields from linkRecord, which alone serves
 * the ignored and unreached partners. A final sort by position merges the three groups. The
 * record's id and its partners' failingSince keep their defaults here.
 */
#include "history/audit_recording.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "automation/json_text.h"

namespace tevrak::history {

namespace {

using audit::PartnerLink;
using audit::PartnerResult;

// Undecodable leaves the switch to share the last return, so every path gives a name. Without a
// default case, compilers that warn about unhandled enumerators can point out a new outcome.
const char* outcomeName(audit::FetchOutcome outcome) {
  switch (outcome) {
    case audit::FetchOutcome::Page:
      return "page";
    case audit::FetchOutcome::RequestFailed:
      return "request-failed";
    case audit::FetchOutcome::Undecodable:
      break;
  }
  return "undecodable";
}

// An ignored or unreached partner gets no more than this, so its verdict stays empty and its
// optional fields stay nullopt.
PartnerRecord linkRecord(const PartnerLink& link, Coverage coverage) {
  PartnerRecord partner;
  partner.position = link.index;
  partner.host = link.host;
  partner.address = link.address;
  partner.anchorText = link.anchorText;
  partner.coverage = coverage;
  return partner;
}

PartnerRecord checkedRecord(const PartnerResult& result) {
  PartnerRecord partner = linkRecord(result.link, Coverage::Checked);
  partner.verdict = audit::verdictName(result.verdict);
  partner.outcome = outcomeName(result.fetch.outcome);
  if (result.fetch.httpStatus) partner.httpStatus = *result.fetch.httpStatus;
  partner.failure = result.fetch.failure;
  if (result.fetch.failureCode) partner.failureCode = automation::formatCode(*result.fetch.failureCode);
  for (const audit::RedirectHop& hop : result.fetch.redirects) partner.redirects.push_back({hop.status, hop.address});
  partner.milliseconds = result.fetch.elapsed.count();
  partner.backLink = result.backLink;
  partner.backLinkAnchor = result.backLinkAnchor;
  partner.backLinkText = result.backLinkText;
  for (audit::LedgerFinding finding : result.ledger.findings) {
    partner.ledgerFindings.push_back(audit::ledgerFindingName(finding));
  }
  partner.nofollow = result.nofollow;
  if (result.outboundLinks) partner.outboundLinks = static_cast<std::int64_t>(*result.outboundLinks);
  partner.baidu = result.baidu;
  partner.kz = result.kz;
  partner.guge = result.guge;
  partner.pr = result.pr;
  for (const audit::CallFailure& failure : result.failures) {
    partner.failures.push_back({failure.method, automation::formatCode(failure.code), failure.description});
  }
  return partner;
}

std::string optionsOf(const audit::AuditRequest& request, unsigned jobs) {
  // Each inner pair starts with a string, which makes nlohmann::json build an object; otherwise it
  // would build an array of arrays.
  const nlohmann::json options = {
      {"jobs", jobs}, {"ignore", request.ignoredHosts}, {"paceMilliseconds", request.pace.count()}};
  return automation::jsonText(options);
}

}  // namespace

AuditRecord recordOf(const audit::AuditResult& result, const audit::AuditRequest& request, Milliseconds started,
                     Milliseconds ended, const std::string& version) {
  AuditRecord audit;
  audit.domain = result.domain;
  audit.started = started;
  audit.ended = ended;
  audit.options = optionsOf(request, result.jobs);
  audit.version = version;
  audit.interrupted = result.interrupted;
  if (result.ledger) {
    // Made before the loop, so that a ledger that dropped nothing gives an empty list, while
    // nullopt keeps meaning that there was no ledger.
    audit.ledgerDropped.emplace();
    for (const audit::Agreement& agreement : result.ledger->dropped) audit.ledgerDropped->push_back(agreement.site);
  }
  for (const PartnerResult& partner : result.partners) audit.partners.push_back(checkedRecord(partner));
  for (const PartnerLink& link : result.ignored) audit.partners.push_back(linkRecord(link, Coverage::Ignored));
  for (const PartnerLink& link : result.notReached) audit.partners.push_back(linkRecord(link, Coverage::NotReached));
  // The groups were appended one after another: with 1 and 3 checked, 2 ignored and 4 not reached,
  // the list reads 1, 3, 2, 4 until this restores the home page's order.
  std::sort(audit.partners.begin(), audit.partners.end(),
            [](const PartnerRecord& one, const PartnerRecord& other) { return one.position < other.position; });
  return audit;
}

}  // namespace tevrak::history
