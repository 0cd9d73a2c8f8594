/*
 * Flattens a finished audit into the AuditRecord that the history keeps. recordOf copies the facts
 * of the run, then turns the checked, ignored and unreached partners into one list of
 * PartnerRecords, ordered by position. Enum values and failure codes are stored as text, and the
 * options as a JSON string.
 */
#include "tools/audit_recording.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tools/error_line.h"

namespace tevrak::history {

namespace {

using tools::PartnerLink;
using tools::PartnerResult;

const char* outcomeName(tools::FetchOutcome outcome) {
  switch (outcome) {
    case tools::FetchOutcome::Page: return "page";
    case tools::FetchOutcome::RequestFailed: return "request-failed";
    // Leaves the switch for the return below, which also gives every path a value. With no default
    // label, a compiler can warn when an outcome is added without a name.
    case tools::FetchOutcome::Undecodable: break;
  }
  return "undecodable";
}

// The part common to all three coverages. For ignored and unreached partners it is the whole
// record: the verdict and fetch fields keep their defaults.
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
  partner.verdict = tools::verdictName(tools::verdictOf(result));
  partner.outcome = outcomeName(result.fetch.outcome);
  if (result.fetch.httpStatus) partner.httpStatus = *result.fetch.httpStatus;
  partner.failure = result.fetch.failure;
  partner.milliseconds = result.fetch.elapsed.count();
  partner.backLink = result.backLink;
  partner.backLinkAnchor = result.backLinkAnchor;
  partner.nofollow = result.nofollow;
  if (result.outboundLinks) partner.outboundLinks = static_cast<std::int64_t>(*result.outboundLinks);
  partner.baidu = result.baidu;
  partner.kz = result.kz;
  partner.guge = result.guge;
  partner.pr = result.pr;
  for (const tools::CallFailure& failure : result.failures) {
    partner.failures.push_back({failure.method, tools::formatCode(failure.code), failure.description});
  }
  return partner;
}

// The job count comes from the result, not the request. One ignored host, 16 jobs and a pace count
// of 500 give {"ignore":["partner.example"],"jobs":16,"paceMilliseconds":500}.
std::string optionsOf(const tools::AuditRequest& request, unsigned jobs) {
  const nlohmann::json options = {
      {"jobs", jobs}, {"ignore", request.ignoredHosts}, {"paceMilliseconds", request.pace.count()}};
  // Without the replace handler, dump throws on text that is not valid UTF-8; with it, the bad
  // bytes become U+FFFD.
  return options.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AuditRecord recordOf(const tools::AuditResult& result, const tools::AuditRequest& request, Milliseconds started,
                     Milliseconds ended, const std::string& version) {
  AuditRecord audit;
  audit.domain = result.domain;
  audit.started = started;
  audit.ended = ended;
  audit.options = optionsOf(request, result.jobs);
  audit.version = version;
  audit.interrupted = result.interrupted;
  for (const PartnerResult& partner : result.partners) audit.partners.push_back(checkedRecord(partner));
  for (const PartnerLink& link : result.ignored) audit.partners.push_back(linkRecord(link, Coverage::Ignored));
  for (const PartnerLink& link : result.notReached) audit.partners.push_back(linkRecord(link, Coverage::NotReached));
  // The three loops append group by group, so the order must be restored: checked 1 and 3 followed
  // by ignored 2 becomes 1, 2, 3.
  std::sort(audit.partners.begin(), audit.partners.end(),
            [](const PartnerRecord& one, const PartnerRecord& other) { return one.position < other.position; });
  return audit;
}

}  // namespace tevrak::history
