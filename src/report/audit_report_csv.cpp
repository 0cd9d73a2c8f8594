#include "report/audit_report_csv.h"

#include <algorithm>
#include <vector>

#include "audit/partner_verdict.h"
#include "automation/visible_text.h"
#include "report/anchor_text.h"
#include "report/audit_cells.h"
#include "report/cause_sentence.h"
#include "report/change_report.h"
#include "report/home_page_words.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::causeName;
using audit::groupOf;
using audit::HomePageFailure;
using audit::LinkSource;
using audit::PartnerLink;
using audit::PartnerResult;
using audit::Verdict;
using audit::verdictName;

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

std::string quoted(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string text = "\"";
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

// Web text as a cell shows it: controls and bidirectional controls as
// visible escapes (line breaks and tabs stay, in quotes), and never run as a
// spreadsheet formula.
std::string inert(const std::string& web) {
  std::string text = automation::visibleText(web, automation::Whitespace::Keep);
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) return "'" + text;
  return text;
}

std::string line(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ',';
    text += quoted(fields[i]);
  }
  return text + "\r\n";
}

std::string optionalText(const std::optional<std::string>& value) { return value ? inert(*value) : ""; }

std::string robotsCell(const PartnerResult& partner) {
  std::string text;
  for (const std::string& crawler : partner.robotsForbids) text += (text.empty() ? "" : " ") + crawler;
  return text;
}

std::vector<std::string> headerOf(bool siteColumn, bool changes) {
  std::vector<std::string> header{"index",         "group",          "anchor_text", "address",   "host",
                                  "source",        "verdict",        "cause",       "back_link", "back_link_anchor",
                                  "nofollow",      "outbound_links", "http_status", "fetch_ms",  "fetch_failure",
                                  "final_address", "baidu",          "kz",          "guge",      "pr",
                                  "note",          "robots_forbids", "audited_at"};
  if (siteColumn) header.insert(header.begin(), "site");
  if (changes) header.push_back("changes");
  return header;
}

// One line per partner of the site; the site column first when asked, the
// changes column last when the CSV has one (empty without changes).
void appendRows(std::string& csv, const CsvSite& site, RowOrder order, bool siteColumn, bool changesColumn) {
  const AuditResult& result = *site.result;
  const std::string auditedAt = auditTimeIso(result);
  for (const PartnerResult* row : orderedPartners(result, order)) {
    const PartnerResult& partner = *row;
    const PartnerLink& link = partner.link;
    std::vector<std::string> fields{
        std::to_string(link.index),
        link.source == LinkSource::Https ? "" : std::to_string(groupOf(link.index)),
        inert(decodedText(link.anchorText)),
        inert(link.address),
        inert(link.host),
        link.source == LinkSource::Https ? "https" : "getLinks",
        verdictName(partner.verdict),
        partner.cause ? causeName(*partner.cause) : "",
        partner.backLink ? backLinkCell(partner) : "",
        partner.backLinkAnchor ? "yes" : "no",
        partner.nofollow.value_or(""),
        partner.outboundLinks ? std::to_string(*partner.outboundLinks) : "",
        partner.fetch.httpStatus ? std::to_string(*partner.fetch.httpStatus) : "",
        std::to_string(partner.fetch.elapsed.count()),
        inert(causeSentence(partner.fetch, link.address)),
        partner.fetch.redirects.empty() ? "" : inert(partner.fetch.redirects.back().address),
        optionalText(partner.baidu),
        optionalText(snapshotDate(partner.kz)),
        optionalText(partner.guge),
        optionalText(prReading(partner.pr)),
        inert(noteOf(partner, result)),
        robotsCell(partner),
        auditedAt};
    if (siteColumn) fields.insert(fields.begin(), inert(result.domain));
    if (changesColumn) fields.push_back(site.changes ? changeCellOf(*site.changes, link) : "");
    csv += line(fields);
  }
  if (result.homePageFailure) {
    // The site's own row, so that a spreadsheet of many sites shows the
    // site that could not be read among the others.
    const HomePageFailure& failure = *result.homePageFailure;
    std::vector<std::string> fields(headerOf(false, false).size());
    fields[3] = homePageAddress(result.domain);
    fields[4] = inert(result.domain);
    fields[5] = "home";
    fields[6] = verdictName(Verdict::Failed);
    fields[7] = homePageCauseName(failure);
    fields[12] = failure.httpStatus ? std::to_string(*failure.httpStatus) : "";
    fields[14] = inert(failure.detail);
    fields[19] = inert(homePageFailureLine(result.domain, failure));
    fields[21] = auditedAt;
    if (siteColumn) fields.insert(fields.begin(), inert(result.domain));
    if (changesColumn) fields.push_back("");
    csv += line(fields);
  }
}

}  // namespace

std::string auditToCsv(const AuditResult& result, RowOrder order, const history::AuditChanges* changes) {
  std::string csv = kByteOrderMark;
  csv += line(headerOf(false, changes != nullptr));
  appendRows(csv, CsvSite{&result, changes}, order, false, changes != nullptr);
  return csv;
}

std::string sitesToCsv(const std::vector<CsvSite>& sites, RowOrder order) {
  const bool changesColumn =
      std::any_of(sites.begin(), sites.end(), [](const CsvSite& site) { return site.changes != nullptr; });
  std::string csv = kByteOrderMark;
  csv += line(headerOf(true, changesColumn));
  for (const CsvSite& site : sites) appendRows(csv, site, order, true, changesColumn);
  return csv;
}

}  // namespace tevrak::report
