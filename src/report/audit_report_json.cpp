/*
 * Turns an audit result into nlohmann JSON for other programs to read. auditToJson builds the
 * whole: it makes one object per partner with partnerToJson, adds the summary, the ledger review
 * and the data of the run, and appends the changes when it is given them. The day the audit
 * started is handed down to the helpers, so the ages of snapshots and agreements are counted to
 * that day and not to the day of writing. An unset optional becomes null and keeps its key, so a
 * reader can tell it from 0, false or an empty text.
 */
#include "report/audit_report_json.h"

#include "audit/home_page.h"
#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "report/anchor_text.h"
#include "report/audit_cells.h"
#include "report/cause_sentence.h"
#include "report/change_report.h"
#include "report/home_page_words.h"
#include "report/ledger_cells.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::AuditSummary;
using audit::CallFailure;
using audit::causeName;
using audit::FetchOutcome;
using audit::finalAddressOf;
using audit::groupOf;
using audit::HomePageFailure;
using audit::homePageFaultName;
using audit::kVerdicts;
using audit::LinkSource;
using audit::localDay;
using audit::Mention;
using audit::PageFetch;
using audit::PartnerLink;
using audit::PartnerResult;
using audit::readSnapshot;
using audit::RedirectHop;
using audit::snapshotAgeDays;
using audit::SnapshotReading;
using audit::summarize;
using audit::Verdict;
using audit::verdictName;

using Json = nlohmann::json;

namespace {

// The test is on the optional, not on what it holds, so a stored false or 0 stays false or 0.
template <typename T>
Json optionalJson(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Readers of the JSON match on these names, so changing one breaks them. The switch has no
// default, which lets a compiler warn when an enumerator is added; a new one left out here would
// be reported as "undecodable".
const char* outcomeName(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Page:
      return "page";
    case FetchOutcome::RequestFailed:
      return "request-failed";
    case FetchOutcome::Undecodable:
      break;
  }
  return "undecodable";
}

// Shared by partners and ignored links, so both carry the same link keys; partnerToJson adds its
// own to the object returned here. An https link gets a null group. The anchor is given twice, as
// stored and after decodedText.
Json linkJson(const PartnerLink& link) {
  const bool https = link.source == LinkSource::Https;
  return {{"index", link.index},
          {"source", https ? "https" : "getLinks"},
          {"group", https ? Json(nullptr) : Json(groupOf(link.index))},
          {"address", link.address},
          {"anchorText", link.anchorText},
          {"anchor", decodedText(link.anchorText)},
          {"host", link.host}};
}

Json fetchJson(const PageFetch& fetch, const std::string& address) {
  const std::string cause = causeSentence(fetch, address);
  const auto detail = fetchDetail(fetch);
  Json redirects = Json::array();
  for (const RedirectHop& hop : fetch.redirects)
    redirects.push_back({{"status", hop.status}, {"address", hop.address}});
  // The final address is given only when an HTTP status came back; a request without one gets null
  // and not the address it was meant to reach.
  const bool answered = fetch.httpStatus.has_value();
  // nlohmann reads a braced list as an object only if each element is a pair starting with a
  // string; one element of another shape would turn the whole into an array.
  return {{"outcome", outcomeName(fetch.outcome)},
          {"httpStatus", optionalJson(fetch.httpStatus)},
          {"failure", cause.empty() ? Json(nullptr) : Json(cause)},
          {"detail", detail ? Json{{"code", optionalJson(detail->code)}, {"text", detail->text}} : Json(nullptr)},
          {"finalAddress", answered ? Json(finalAddressOf(fetch, address)) : Json(nullptr)},
          {"redirects", std::move(redirects)},
          {"movedToAnotherDomain", movedToAnotherDomain(fetch, address)},
          {"milliseconds", fetch.elapsed.count()}};
}

// Returns a null pointer for None, which the caller has to test before making a Json of it,
// because a string cannot be built from a null char pointer.
const char* mentionName(Mention mention) {
  switch (mention) {
    case Mention::Script:
      return "script";
    case Mention::Text:
      return "text";
    case Mention::None:
      break;
  }
  return nullptr;
}

Json agreementJson(const audit::Agreement& agreement, std::chrono::sys_days auditDay) {
  return {{"line", agreement.line},
          {"site", agreement.site},
          {"theirAnchor", agreement.theirAnchor},
          {"ourAnchor", agreement.ourAnchor},
          {"page", agreement.page},
          {"agreedOn", optionalJson(agreement.agreedOn)},
          {"ageDays", optionalJson(agreementAgeDays(agreement, auditDay))},
          {"contact", agreement.contact},
          {"note", agreement.note}};
}

// The partner against the ledger; null when the audit had none.
Json partnerLedgerJson(const PartnerResult& partner, std::chrono::sys_days auditDay) {
  const audit::PartnerLedger& ledger = partner.ledger;
  // Looks at the partner alone, not at result.ledger. With findings but no agreement the object is
  // still written, its "agreement" being null.
  if (!ledger.agreement && ledger.findings.empty()) return nullptr;
  Json findings = Json::array();
  Json advice = Json::array();
  // Both arrays grow together, so advice[i] belongs to findings[i]; skipping an entry in one of
  // them would break the pairing.
  for (audit::LedgerFinding finding : ledger.findings) {
    findings.push_back(audit::ledgerFindingName(finding));
    advice.push_back(ledgerAdvice(finding, ledger.agreement ? &*ledger.agreement : nullptr, &partner, partner.link.host));
  }
  return {{"agreement", ledger.agreement ? agreementJson(*ledger.agreement, auditDay) : Json(nullptr)},
          {"findings", std::move(findings)},
          {"advice", std::move(advice)}};
}

Json ledgerReviewJson(const AuditResult& result) {
  if (!result.ledger) return nullptr;
  const audit::LedgerReview& review = *result.ledger;
  const std::chrono::sys_days auditDay = localDay(result.startedAt);
  Json rowErrors = Json::array();
  for (const audit::LedgerRowError& error : review.rowErrors) {
    rowErrors.push_back({{"line", error.line}, {"reason", error.reason}});
  }
  Json dropped = Json::array();
  for (const audit::Agreement& agreement : review.dropped) {
    Json row = agreementJson(agreement, auditDay);
    // The same shape as a partner's agreement plus this one key. There is no partner to pass, so
    // that argument is null and the agreed site stands where a partner's host would.
    row["advice"] = ledgerAdvice(audit::LedgerFinding::WeDropped, &agreement, nullptr, agreement.site);
    dropped.push_back(std::move(row));
  }
  Json counts = Json::object();
  // Starts each finding at 0, so its name is present even when nothing was found. WeDropped then
  // takes its number from the dropped list, and the loop adds one per finding per partner: 2
  // dropped agreements and one partner with two other findings give 2, 1 and 1.
  for (audit::LedgerFinding finding : audit::kLedgerFindings) counts[audit::ledgerFindingName(finding)] = 0;
  counts[audit::ledgerFindingName(audit::LedgerFinding::WeDropped)] = review.dropped.size();
  for (const PartnerResult& partner : result.partners) {
    for (audit::LedgerFinding finding : partner.ledger.findings) {
      counts[audit::ledgerFindingName(finding)] = counts[audit::ledgerFindingName(finding)].get<std::size_t>() + 1;
    }
  }
  return {{"source", review.source},
          {"agreements", review.agreements},
          {"rowErrors", std::move(rowErrors)},
          {"dropped", std::move(dropped)},
          {"findings", std::move(counts)}};
}

const char* readingName(SnapshotReading::Kind kind) {
  switch (kind) {
    case SnapshotReading::Kind::Date:
      return "date";
    case SnapshotReading::Kind::None:
      return "none";
    case SnapshotReading::Kind::NoAnswer:
      break;
  }
  return "no-answer";
}

}  // namespace

Json homePageFailureJson(const AuditResult& result) {
  if (!result.homePageFailure) return nullptr;
  const HomePageFailure& failure = *result.homePageFailure;
  return {{"address", homePageAddress(result.domain)},
          {"fault", homePageFaultName(failure.fault)},
          {"cause", homePageCauseName(failure)},
          {"httpStatus", optionalJson(failure.httpStatus)},
          {"detail", failure.detail.empty() ? Json(nullptr) : Json(failure.detail)}};
}

Json partnerToJson(const PartnerResult& partner, std::chrono::sys_days auditDay) {
  // Must be a named local: it lives until the function returns and so covers the texts made below,
  // such as the cause sentence and the ledger advice. An unnamed temporary would end at its
  // semicolon.
  const EnglishScope english;
  Json json = linkJson(partner.link);
  json["verdict"] = verdictName(partner.verdict);
  json["cause"] = partner.cause ? Json(causeName(*partner.cause)) : Json(nullptr);
  json["retried"] = partner.retried;
  json["fetch"] = fetchJson(partner.fetch, partner.link.address);
  json["backLink"] = optionalJson(partner.backLink);
  json["backLinkAnchor"] = partner.backLinkAnchor;
  // The link back's text as the page writes it, and as a reader sees it.
  json["backLinkText"] = optionalJson(partner.backLinkText);
  json["foundAnchor"] = partner.backLinkText ? Json(foundAnchorCell(partner)) : Json(nullptr);
  const char* mention = mentionName(partner.mention);
  json["mention"] = mention ? Json(mention) : Json(nullptr);
  json["nofollow"] = optionalJson(partner.nofollow);
  json["robotsForbids"] = partner.robotsForbids;
  json["outboundLinks"] = optionalJson(partner.outboundLinks);
  // The readings every report gives; the methods' own answers beside them.
  json["baidu"] = optionalJson(partner.baidu);
  // Here kz is the date read from the answer, while the same key under "answers" holds the answer
  // itself, so the two may differ. pr is split in the same way by prReading; baidu and guge are
  // equal in both places.
  json["kz"] = optionalJson(snapshotDate(partner.kz));
  json["guge"] = optionalJson(partner.guge);
  json["pr"] = optionalJson(prReading(partner.pr));
  // A null date alone does not say why there is none; "reading" does, with "none" or "no-answer".
  json["snapshot"] = {{"date", optionalJson(snapshotDate(partner.kz))},
                      {"reading", readingName(readSnapshot(partner.kz).kind)},
                      {"ageDays", optionalJson(snapshotAgeDays(partner.kz, auditDay))}};
  json["answers"] = {{"baidu", optionalJson(partner.baidu)},
                     {"kz", optionalJson(partner.kz)},
                     {"guge", optionalJson(partner.guge)},
                     {"pr", optionalJson(partner.pr)}};
  Json errors = Json::array();
  for (const CallFailure& failure : partner.failures) {
    errors.push_back({{"method", failure.method},
                      {"code", automation::formatCode(failure.code)},
                      {"description", failure.description}});
  }
  json["errors"] = std::move(errors);
  json["ledger"] = partnerLedgerJson(partner, auditDay);
  return json;
}

Json auditToJson(const AuditResult& result, const history::AuditChanges* changes) {
  const AuditSummary summary = summarize(result);
  Json partners = Json::array();
  for (const PartnerResult& partner : result.partners)
    partners.push_back(partnerToJson(partner, localDay(result.startedAt)));
  Json ignored = Json::array();
  for (const PartnerLink& link : result.ignored) ignored.push_back(linkJson(link));
  Json verdicts = Json::object();
  // Zeros are kept, unlike on the cards of the HTML page, so a reader needs no test for a missing
  // verdict.
  for (Verdict verdict : kVerdicts) verdicts[verdictName(verdict)] = summary.count(verdict);
  // nlohmann::json sorts object keys by default, so the order written here does not reach the
  // output. noPartnerLinks needs both tests: when links were left out as asked, ignored is not
  // empty and the value is false.
  Json audit = {{"domain", result.domain},
                {"auditedAt", auditTimeIso(result)},
                {"rules", {{"farmLimit", result.rules.farmLimit}, {"staleDays", result.rules.staleDays}}},
                {"jobs", result.jobs},
                {"elapsedMilliseconds", result.elapsed.count()},
                {"interrupted", result.interrupted},
                {"homePageFailure", homePageFailureJson(result)},
                {"noPartnerLinks", noPartnersLine(result).has_value() && result.ignored.empty()},
                {"linkCount", result.linkCount},
                {"groupCounter", result.groupCounter},
                {"summary",
                 {{"partners", summary.partners},
                  {"checked", summary.checked},
                  {"linkingBack", summary.linkingBack},
                  {"verdicts", std::move(verdicts)}}},
                {"partners", std::move(partners)},
                {"ignored", std::move(ignored)},
                {"ledger", ledgerReviewJson(result)}};
  // Unlike the unset values above, missing changes are not written as null; nothing is added for
  // them.
  if (changes) addChangesToJson(audit, *changes);
  return audit;
}

}  // namespace tevrak::report
