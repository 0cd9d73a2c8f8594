/*
 * Builds the CSV text in one string: the byte-order mark, the header, then one record for each row
 * that orderedPartners yields. Web text passes two stages in a fixed order: inert makes controls
 * visible and disarms formulas, then line quotes the fields and ends the record. The header and
 * the row are two separate lists matched by position, so a new column must go into both at the
 * same place.
 */
#include "audit/report/audit_report_csv.h"

#include <vector>

#include "audit/partner_verdict.h"
#include "audit/report/audit_cells.h"
#include "audit/report/change_report.h"
#include "automation/visible_text.h"

namespace tevrak::audit::report {

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// A field without a comma, quote or line break goes out bare. Otherwise it is wrapped and its
// inner quotes are doubled: a "b" becomes "a ""b""".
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
  // This runs before quoted, so the apostrophe lands inside the quotes: =A1,B1 ends up as
  // "'=A1,B1".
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

// The crawlers share one cell, parted by spaces so that the joining adds no comma; an empty list
// gives an empty cell.
std::string robotsCell(const PartnerResult& partner) {
  std::string text;
  for (const std::string& crawler : partner.robotsForbids) text += (text.empty() ? "" : " ") + crawler;
  return text;
}

}  // namespace

std::string auditToCsv(const AuditResult& result, RowOrder order, const history::AuditChanges* changes) {
  std::string csv = kByteOrderMark;
  std::vector<std::string> header{"index", "group", "anchor_text", "address", "host", "source", "verdict", "cause", "back_link",
               "back_link_anchor", "nofollow", "outbound_links", "http_status", "fetch_ms", "fetch_failure", "baidu",
               "kz", "guge", "pr", "note", "robots_forbids", "audited_at"};
  if (changes) header.push_back("changes");
  csv += line(header);
  // Taken once, because every record repeats the same audit time.
  const std::string auditedAt = auditTimeIso(result);
  for (const PartnerResult* row : orderedPartners(result, order)) {
    const PartnerResult& partner = *row;
    const PartnerLink& link = partner.link;
    // An https link leaves its group cell empty. Absent optional values become empty cells too, so
    // a missing status cannot be mistaken for 0.
    std::vector<std::string> fields{std::to_string(link.index),
                 link.source == LinkSource::Https ? "" : std::to_string(groupOf(link.index)), inert(link.anchorText),
                 inert(link.address), inert(link.host), link.source == LinkSource::Https ? "https" : "getLinks",
                 verdictName(partner.verdict),
                 partner.cause ? causeName(*partner.cause) : "",
                 partner.backLink ? backLinkCell(partner) : "", partner.backLinkAnchor ? "yes" : "no",
                 partner.nofollow.value_or(""),
                 partner.outboundLinks ? std::to_string(*partner.outboundLinks) : "",
                 partner.fetch.httpStatus ? std::to_string(*partner.fetch.httpStatus) : "",
                 std::to_string(partner.fetch.elapsed.count()), optionalText(partner.fetch.failure),
                 optionalText(partner.baidu), optionalText(partner.kz), optionalText(partner.guge),
                 optionalText(partner.pr), inert(noteOf(partner, result)), robotsCell(partner), auditedAt};
    // Pushed under the same condition as its header, which keeps every record as wide as the
    // header.
    if (changes) fields.push_back(changeCellOf(*changes, link));
    csv += line(fields);
  }
  return csv;
}

}  // namespace tevrak::audit::report
