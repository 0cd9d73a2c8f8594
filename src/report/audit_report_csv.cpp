/*
 * Writes audit results as CSV, one site or many in one table. Both entry points first settle which
 * optional columns the table has, write the header by headerOf and then call appendRows with the
 * same choices, because header and rows are matched by position alone. Within appendRows a row is
 * a vector of fields that grows by the optional columns and ends in line, which quotes and joins
 * it. Text from web pages or the ledger goes through inert before that.
 */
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
#include "report/ledger_cells.h"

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

// The UTF-8 byte order mark, by which spreadsheet programs recognize the encoding; without it,
// Chinese text may open garbled. It belongs once at the very start, before the header.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Quotes only a field that needs it and doubles the quotes inside: a"b,c becomes "a""b,c". Line
// breaks may then stay within a field.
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
  // Tested on the text after visibleText, since that is what the cell will hold. "=1+1" becomes
  // "'=1+1", and so does a negative number gain the apostrophe. The test for empty text must come
  // first, as front() needs a character.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) return "'" + text;
  return text;
}

// Takes care of the CSV syntax only. A caller has to pass foreign text through inert beforehand,
// because quoting does not stop a spreadsheet from reading a formula.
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

// The ledger's columns, when an audit had one.
constexpr const char* kLedgerColumns[] = {"ledger", "agreed_anchor", "agreement_age_days", "contact", "what_to_do"};

std::string findingNames(const std::vector<audit::LedgerFinding>& findings) {
  std::string names;
  for (audit::LedgerFinding finding : findings) names += (names.empty() ? "" : " ") + std::string(ledgerFindingName(finding));
  return names;
}

// Both returns give exactly one field per entry of kLedgerColumns, in that order. A new ledger
// column therefore needs a change here, in the row for dropped agreements and in the array, or the
// cells after it shift.
std::vector<std::string> ledgerFields(const PartnerResult& partner, std::chrono::sys_days auditDay) {
  const audit::PartnerLedger& ledger = partner.ledger;
  if (!ledger.agreement && ledger.findings.empty()) return std::vector<std::string>(std::size(kLedgerColumns));
  // Null when the partner has findings but no agreement; the agreement's own cells then stay empty
  // and ledgerAdvice is given the null pointer.
  const audit::Agreement* agreement = ledger.agreement ? &*ledger.agreement : nullptr;
  std::string advice;
  for (audit::LedgerFinding finding : ledger.findings) {
    if (!advice.empty()) advice += "; ";
    advice += ledgerAdvice(finding, agreement, &partner, partner.link.host);
  }
  std::string age;
  if (agreement) {
    if (const auto days = agreementAgeDays(*agreement, auditDay)) age = std::to_string(*days);
  }
  // "as-agreed" can only mean an agreement without findings here, since a partner with neither has
  // already returned above.
  return {ledger.findings.empty() ? "as-agreed" : findingNames(ledger.findings),
          agreement ? inert(agreement->theirAnchor) : "",
          age,
          agreement ? inert(agreement->contact) : "",
          inert(advice)};
}

// The ledger columns follow the base columns, then site goes to the front and changes to the end.
// appendRows extends its rows in the same way. With the options off, the size of the result is the
// base width of 24 that the rows without a partner start from.
std::vector<std::string> headerOf(bool siteColumn, bool changes, bool ledger = false) {
  std::vector<std::string> header{"index",         "group",          "anchor_text", "address",   "host",
                                  "source",        "verdict",        "cause",       "back_link", "back_link_anchor",
                                  "nofollow",      "outbound_links", "http_status", "fetch_ms",  "fetch_failure",
                                  "final_address", "baidu",          "kz",          "guge",      "pr",
                                  "note",          "robots_forbids", "audited_at",  "back_link_text"};
  if (ledger) header.insert(header.end(), std::begin(kLedgerColumns), std::end(kLedgerColumns));
  if (siteColumn) header.insert(header.begin(), "site");
  if (changes) header.push_back("changes");
  return header;
}

// One line per partner of the site; the site column first when asked, the
// changes column last when the CSV has one (empty without changes).
void appendRows(std::string& csv, const CsvSite& site, RowOrder order, bool siteColumn, bool changesColumn,
                bool ledgerColumns) {
  const AuditResult& result = *site.result;
  const std::string auditedAt = auditTimeIso(result);
  const std::chrono::sys_days auditDay = audit::localDay(result.startedAt);
  for (const PartnerResult* row : orderedPartners(result, order)) {
    const PartnerResult& partner = *row;
    const PartnerLink& link = partner.link;
    // The order must match headerOf. Verdict and cause come from verdictName and causeName, not
    // from the translated labels, and a missing value is an empty cell where the cell functions
    // would give "-" or "?".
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
        auditedAt,
        partner.backLinkText ? inert(foundAnchorCell(partner)) : ""};
    if (ledgerColumns) {
      // The vector returned by ledgerFields lives until the loop ends, so its strings can be moved
      // out.
      for (std::string& field : ledgerFields(partner, auditDay)) fields.push_back(std::move(field));
    }
    // Inserting at the front shifts every field by one, so it comes after the cells that are
    // placed by position.
    if (siteColumn) fields.insert(fields.begin(), inert(result.domain));
    // The cell is added even for a site without changes, as another site in the same table may
    // have them.
    if (changesColumn) fields.push_back(site.changes ? changeCellOf(*site.changes, link) : "");
    csv += line(fields);
  }
  if (ledgerColumns && result.ledger) {
    // The ledger's partners that our home page lacks: rows of their own.
    for (const audit::Agreement& agreement : result.ledger->dropped) {
      // Starts with empty cells at the base width and fills a few by their position in the header:
      // 3 is address, 4 host, 5 source and 22 audited_at. No partner was fetched for these, so the
      // cells of the fetch stay empty.
      std::vector<std::string> fields(headerOf(false, false).size());
      fields[3] = inert("http://" + agreement.site + "/");
      fields[4] = inert(agreement.site);
      fields[5] = "ledger";
      fields[22] = auditedAt;
      const auto age = agreementAgeDays(agreement, auditDay);
      // The five ledger cells in the order of kLedgerColumns. The loop takes each by value because
      // the elements of an initializer list are const and could not be moved from.
      for (std::string field : {std::string(ledgerFindingName(audit::LedgerFinding::WeDropped)),
                                inert(agreement.theirAnchor), age ? std::to_string(*age) : std::string(),
                                inert(agreement.contact),
                                inert(ledgerAdvice(audit::LedgerFinding::WeDropped, &agreement, nullptr, agreement.site))}) {
        fields.push_back(std::move(field));
      }
      if (siteColumn) fields.insert(fields.begin(), inert(result.domain));
      if (changesColumn) fields.push_back("");
      csv += line(fields);
    }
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
    // Adds empty ledger cells so that the row stays as wide as the header.
    if (ledgerColumns) fields.resize(fields.size() + std::size(kLedgerColumns));
    if (siteColumn) fields.insert(fields.begin(), inert(result.domain));
    if (changesColumn) fields.push_back("");
    csv += line(fields);
  }
}

}  // namespace

// Null changes leave the changes column out altogether, while a non-null pointer adds it. The
// ledger columns appear when the result holds a ledger.
std::string auditToCsv(const AuditResult& result, RowOrder order, const history::AuditChanges* changes) {
  std::string csv = kByteOrderMark;
  const bool ledgerColumns = result.ledger.has_value();
  csv += line(headerOf(false, changes != nullptr, ledgerColumns));
  appendRows(csv, CsvSite{&result, changes}, order, false, changes != nullptr, ledgerColumns);
  return csv;
}

// One site with changes or a ledger is enough to give the whole table those columns, so this is
// settled over all sites before the header is written. With both, each row has 24 + 1 + 5 + 1 = 31
// fields. Every result pointer must be non-null; an empty list gives just the header.
std::string sitesToCsv(const std::vector<CsvSite>& sites, RowOrder order) {
  const bool changesColumn =
      std::any_of(sites.begin(), sites.end(), [](const CsvSite& site) { return site.changes != nullptr; });
  const bool ledgerColumns =
      std::any_of(sites.begin(), sites.end(), [](const CsvSite& site) { return site.result->ledger.has_value(); });
  std::string csv = kByteOrderMark;
  csv += line(headerOf(true, changesColumn, ledgerColumns));
  for (const CsvSite& site : sites) appendRows(csv, site, order, true, changesColumn, ledgerColumns);
  return csv;
}

}  // namespace tevrak::report
