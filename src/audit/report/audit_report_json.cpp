/*
 * Maps an audit onto a JSON tree for other programs to read. auditToJson builds the arrays of
 * partners and ignored links first, from the smaller functions for a link, a fetch and a partner,
 * and then moves them into the top-level object. Missing values are written as null instead of
 * being left out, so a reader finds the same keys in every partner. The keys and the outcome and
 * verdict names are what readers depend on, so renaming one breaks them.
 */
#include "audit/report/audit_report_json.h"

#include "audit/report/change_report.h"
#include "automation/automation_error.h"


namespace tevrak::audit::report {

using Json = nlohmann::json;

namespace {

template <typename T>
Json optionalJson(const std::optional<T>& value) {
  // Keeps an unknown value apart from an empty or zero one: a count of 0 is written as 0, no count
  // as null.
  return value ? Json(*value) : Json(nullptr);
}

const char* outcomeName(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Page: return "page";
    case FetchOutcome::RequestFailed: return "request-failed";
    case FetchOutcome::Undecodable: break;
  }
  return "undecodable";
}

Json linkJson(const PartnerLink& link) {
  // Each inner pair of a string and a value becomes a member, which makes the whole list an object
  // and not an array.
  return {{"index", link.index},
          {"group", groupOf(link.index)},
          {"address", link.address},
          {"anchorText", link.anchorText},
          {"host", link.host}};
}

Json fetchJson(const PageFetch& fetch) {
  return {{"outcome", outcomeName(fetch.outcome)},
          {"httpStatus", optionalJson(fetch.httpStatus)},
          {"failure", optionalJson(fetch.failure)},
          {"milliseconds", fetch.elapsed.count()}};
}

Json partnerJson(const PartnerResult& partner) {
  // Starts from the link's object, so index, address and host stand beside the findings and not in
  // an object of their own.
  Json json = linkJson(partner.link);
  json["verdict"] = verdictName(verdictOf(partner));
  json["fetch"] = fetchJson(partner.fetch);
  json["backLink"] = optionalJson(partner.backLink);
  json["backLinkAnchor"] = partner.backLinkAnchor;
  json["nofollow"] = optionalJson(partner.nofollow);
  json["outboundLinks"] = optionalJson(partner.outboundLinks);
  json["baidu"] = optionalJson(partner.baidu);
  json["kz"] = optionalJson(partner.kz);
  json["guge"] = optionalJson(partner.guge);
  json["pr"] = optionalJson(partner.pr);
  // Made an array explicitly: a default Json is null, and a partner without failures should give
  // [] instead.
  Json errors = Json::array();
  for (const CallFailure& failure : partner.failures) {
    // The code is written as formatted text, the same form as in the notes of the other reports.
    errors.push_back({{"method", failure.method}, {"code", automation::formatCode(failure.code)}, {"description", failure.description}});
  }
  json["errors"] = std::move(errors);
  return json;
}

}  // namespace

Json auditToJson(const AuditResult& result, const history::AuditChanges* changes) {
  const AuditSummary summary = summarize(result);
  Json partners = Json::array();
  for (const PartnerResult& partner : result.partners) partners.push_back(partnerJson(partner));
  Json ignored = Json::array();
  for (const PartnerLink& link : result.ignored) ignored.push_back(linkJson(link));
  Json audit = {{"domain", result.domain},
          {"jobs", result.jobs},
          {"elapsedMilliseconds", result.elapsed.count()},
          {"interrupted", result.interrupted},
          {"homePageFailure", optionalJson(result.homePageFailure)},
          {"linkCount", result.linkCount},
          {"groupCounter", result.groupCounter},
          {"summary",
           {{"partners", summary.partners},
            {"checked", summary.checked},
            {"linkingBack", summary.linkingBack},
            {"nofollow", summary.nofollow},
            {"failed", summary.failed}}},
          {"partners", std::move(partners)},
          {"ignored", std::move(ignored)}};
  // Added last, to the finished object; without a comparison the audit is returned as built above.
  if (changes) addChangesToJson(audit, *changes);
  return audit;
}

}  // namespace tevrak::audit::report
