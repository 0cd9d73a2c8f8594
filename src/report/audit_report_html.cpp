/*
 * Renders one finished audit as a single HTML string, built by appending pieces in page order.
 * auditToHtml, at the end, drives it: it writes the head with the style, calls one function per
 * section and closes with the sort script. The partner table is described by lists of HtmlColumn;
 * columnsOf picks those for this audit, and the header and the rows walk that same selection, so
 * titles and cells line up. Pieces passed between the functions are already HTML, so text has to
 * be escaped where it enters one. The style and the script select on the classes, ids and data
 * attributes written here.
 */
#include "report/audit_report_html.h"

#include <algorithm>
#include <map>
#include <vector>

#include "audit/partner_verdict.h"
#include "automation/base64.h"
#include "automation/html_escape.h"
#include "automation/variant_coerce.h"
#include "report/audit_summary_lines.h"
#include "report/change_report.h"
#include "report/chart_html.h"
#include "report/home_page_words.h"
#include "report/ledger_cells.h"
#include "report/link_images.h"
#include "report/report_language.h"
#include "report/site_chart.h"

namespace tevrak::report {

using automation::escapeHtml;

using audit::AuditResult;
using audit::AuditSummary;
using audit::kVerdicts;
using audit::needsAttention;
using audit::PartnerLink;
using audit::PartnerResult;
using audit::summarize;
using audit::Verdict;
using audit::verdictName;

using automation::encodeBase64;

namespace {

// The selectors rely on names written further down, such as the td classes from
// HtmlColumn::className and the tr classes from rowClass and blockHead. In the narrow layout the
// thead is hidden and td::before shows the cell's data-label instead, so a cell written without
// that attribute would lose its title there. auditToHtml appends the styles of the changes and the
// chart after this one, so on equal specificity theirs win.
constexpr const char* kStyle = R"css(
body { font-family: "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin-bottom: .2em; }
.cards { display: flex; flex-wrap: wrap; gap: .6em; padding: 0; list-style: none; }
.cards li { border: 1px solid #ccc; border-radius: 6px; padding: .5em .9em; min-width: 6.5em; }
.cards b { display: block; font-size: 1.5em; }
.cards .failed b { color: #b3261e; }
.cards .warn b { color: #9a6700; }
.actions li { margin: .2em 0; }
.notice { background: #fff4e5; border-left: 4px solid #9a6700; padding: .5em 1em; }
.notice.failed { background: #fde7e9; border-left-color: #b3261e; font-weight: bold; }
.frame { overflow-x: auto; max-width: 100%; margin-top: 1em; }
table { border-collapse: collapse; font-size: .9em; width: 100%; }
/* Web text (anchors, addresses, notes) breaks anywhere it must, so the
   table fits its frame whatever the fonts make of it. */
th, td { border: 1px solid #ddd; padding: .3em .5em; text-align: left; vertical-align: top; }
td.anchor, td.partner, td.note, td.ledger { overflow-wrap: anywhere; }
th { background: #f6f8fa; cursor: pointer; }
td.snapshot, td.back { white-space: nowrap; }

td.note { min-width: 9em; }
td.partner { min-width: 12em; }
td.anchor { min-width: 7em; }
td.number { text-align: right; white-space: nowrap; }
tr.block-head th { background: #eef2f7; cursor: default; }
tr.failed { background: #fde7e9; }
tr.warn { background: #fff8e1; }
td.back img { vertical-align: middle; margin-right: .3em; }
.muted { color: #666; }
dl.legend { display: grid; grid-template-columns: max-content 1fr; gap: .2em 1em; }
dl.legend dt { font-weight: bold; }
dl.legend dd { margin: 0; }
td.ledger .finding { color: #9a6700; font-weight: bold; }
td.ledger .agreed, td.ledger .age { display: block; }
td.ledger .agreed .found { color: #9a6700; font-weight: bold; }
td.ledger .age { color: #57606a; }
#ledger .advice li { margin: .2em 0; }
#ledger table { margin-top: .5em; }
@media (max-width: 700px) {
  body { margin: .8em; }
  table, thead, tbody, tr, th, td { display: block; width: auto; }
  thead { display: none; }
  tr { border: 1px solid #ccc; border-radius: 6px; margin: .6em 0; padding: .3em .5em; }
  tr.block-head { border: none; padding: 0; }
  td { border: none; padding: .15em 0; text-align: left; }
  td.number { text-align: left; }
  td::before { content: attr(data-label) ": "; color: #666; }
  td:empty { display: none; }
  td.partner, td.anchor { min-width: 0; }
  dl.legend { grid-template-columns: 1fr; }
}
)css";

// Sorts every row of the table by the clicked column, numbers as numbers;
// a second click on the same column reverses the order.
constexpr const char* kSortScript = R"js(
document.querySelectorAll("#partners thead th").forEach((head, column) => {
  head.addEventListener("click", () => {
    const table = document.getElementById("partners");
    const rows = [...table.querySelectorAll("tr.row")];
    const key = (row) => row.cells[column].dataset.sort ?? row.cells[column].textContent;
    const numeric = rows.every((row) => key(row) === "" || !isNaN(Number(key(row))));
    const down = table.dataset.sorted === String(column) ? -1 : 1;
    rows.sort((a, b) => down * (numeric ? Number(key(a)) - Number(key(b)) : key(a).localeCompare(key(b))));
    table.dataset.sorted = down === 1 ? String(column) : "";
    table.querySelectorAll("tr.block-head").forEach((row) => row.remove());
    const body = table.tBodies[0];
    rows.forEach((row) => body.appendChild(row));
  });
});
)js";

// The image bytes go into the src itself as base64. The alt text gives the answer where images are
// not shown, but it is not part of the cell's textContent, so the sort script does not see it.
std::string imageTag(bool yes) {
  const std::string_view bytes = yes ? yesImage() : noImage();
  const std::string data = encodeBase64(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return std::string("<img src=\"data:image/gif;base64,") + data + "\" width=\"16\" height=\"16\" alt=\"" +
         (yes ? "yes" : "no") + "\" class=\"" + (yes ? "yes" : "no") + "\" />";
}

// Only web addresses become links; anything else (a javascript: text
// among them) stays plain text.
bool isWebAddress(const std::string& address) {
  const std::string scheme = automation::toLowerAscii(address.substr(0, 8));
  return scheme.starts_with("http://") || scheme.starts_with("https://");
}

// Takes raw text for both arguments and escapes it itself; a caller that escaped first would show
// entities on the page. An address that is not a web address loses the link but keeps its text.
std::string linkTo(const std::string& address, const std::string& text) {
  if (!isWebAddress(address)) return escapeHtml(text);
  return "<a href=\"" + escapeHtml(address) + "\" rel=\"noreferrer nofollow\">" + escapeHtml(text) + "</a>";
}

// The class sets the row's colour in kStyle: "failed" and "warn" have rules there, "fine" has none
// and stays plain. Failed is tested first, so it keeps its own colour whatever needsAttention says
// of it.
const char* rowClass(Verdict verdict) {
  if (verdict == Verdict::Failed) return "failed";
  return needsAttention(verdict) ? "warn" : "fine";
}

// The yes image only for an anchor that links back: a domain written by
// script or in the text alone is no link to a spider.
std::string backLinkHtml(const PartnerResult& partner) {
  // Only an unset backLink gives the bare "?"; a known false goes on to the image and the text of
  // backLinkCell.
  if (!partner.backLink) return "?";
  return imageTag(linksBackByAnchor(partner)) + escapeHtml(backLinkCell(partner));
}

// Three outcomes: no pr at all shows the translated "error", a pr in which badgeAddress finds no
// address is shown as it stands, and one with an address becomes a link labelled "badge". The last
// still passes through linkTo, so an address that is not http or https ends as the bare label.
std::string badgeHtml(const PartnerResult& partner) {
  if (!partner.pr) return escapeHtml(tr("error"));
  const auto address = badgeAddress(*partner.pr);
  if (!address) return escapeHtml(*partner.pr);
  return linkTo(*address, tr("badge"));
}

// anchorCell returns plain text, so the image placeholder can be recognised only by comparing it
// with the same translated string. Change the placeholder in one place without the other and the
// muted style is lost.
std::string anchorHtml(const PartnerLink& link) {
  const std::string text = anchorCell(link);
  if (text == tr("(image)")) return "<span class=\"muted\">" + escapeHtml(text) + "</span>";
  return escapeHtml(text);
}

// The columns and their cells, in one place: the title, the cell's class,
// and the cell's content for a partner.
struct HtmlColumn {
  const char* title;
  // Also the hook for kStyle, where "number", for instance, aligns right and "note" gets a minimum
  // width. Several columns may share one class.
  const char* className;
  // Returns finished HTML: rowHtml writes it into the cell unescaped, so text from a page or a
  // service has to be escaped inside this function. The sort key below is the opposite, plain text
  // that rowHtml escapes.
  std::string (*content)(const PartnerResult&, const AuditResult&);
  // The value the sort compares, when it is not the cell's text.
  std::string (*sortKey)(const PartnerResult&) = nullptr;
};

// Keeps the column numeric for the sort script, which compares as numbers only when every key in
// the column is a number or empty; a single "?" would put the whole column in text order, with
// "10" before "9". So "1200" is kept, while a missing, empty or mixed answer such as "12a" becomes
// "-1" and sorts below a real 0.
std::string countKey(const std::optional<std::string>& answer) {
  return answer && !answer->empty() && answer->find_first_not_of("0123456789") == std::string::npos ? *answer : "-1";
}

// Built once and kept until the program ends, so columnsOf may hand out pointers into it. For the
// same reason the titles pass through tr only when they are written; translated here, they would
// keep the language of the first call. The lambdas capture nothing, which lets them convert to the
// plain function pointers of HtmlColumn. Note must stay last, because columnsOf inserts the ledger
// column before the final entry.
const std::vector<HtmlColumn>& htmlColumns() {
  static const std::vector<HtmlColumn> columns = {
      {"#", "number", [](const PartnerResult& p, const AuditResult&) { return std::to_string(p.link.index); }},
      {trLater("Verdict"), "verdict",
       [](const PartnerResult& p, const AuditResult&) { return escapeHtml(verdictCell(p)); },
       [](const PartnerResult& p) { return std::to_string(static_cast<int>(p.verdict)); }},
      {trLater("Anchor text"), "anchor", [](const PartnerResult& p, const AuditResult&) { return anchorHtml(p.link); }},
      {trLater("Partner"), "partner",
       [](const PartnerResult& p, const AuditResult&) { return linkTo(p.link.address, partnerCell(p.link)); }},
      {trLater("Back link"), "back", [](const PartnerResult& p, const AuditResult&) { return backLinkHtml(p); }},
      {trLater("Rel"), "rel", [](const PartnerResult& p, const AuditResult&) { return escapeHtml(relCell(p)); }},
      {trLater("Outbound"), "number", [](const PartnerResult& p, const AuditResult&) { return outboundCell(p); },
       [](const PartnerResult& p) { return p.outboundLinks ? std::to_string(*p.outboundLinks) : "-1"; }},
      {trLater("Baidu"), "number",
       [](const PartnerResult& p, const AuditResult&) { return escapeHtml(countCell(p.baidu)); },
       [](const PartnerResult& p) { return countKey(p.baidu); }},
      {trLater("Snapshot"), "snapshot",
       [](const PartnerResult& p, const AuditResult&) { return escapeHtml(snapshotCell(p.kz)); }},
      {trLater("Google"), "number",
       [](const PartnerResult& p, const AuditResult&) { return escapeHtml(countCell(p.guge)); },
       [](const PartnerResult& p) { return countKey(p.guge); }},
      {trLater("PR"), "badge", [](const PartnerResult& p, const AuditResult&) { return badgeHtml(p); }},
      {trLater("HTTP"), "number", [](const PartnerResult& p, const AuditResult&) { return statusCell(p); },
       [](const PartnerResult& p) { return p.fetch.httpStatus ? std::to_string(*p.fetch.httpStatus) : "-1"; }},
      {trLater("Time"), "number",
       [](const PartnerResult& p, const AuditResult&) { return durationCell(p.fetch.elapsed); },
       [](const PartnerResult& p) { return std::to_string(p.fetch.elapsed.count()); }},
      {trLater("Note"), "note", [](const PartnerResult& p, const AuditResult& a) { return escapeHtml(noteOf(p, a)); }},
  };
  return columns;
}

// The text agreed for their link to us, and beside it the text found where
// the two differ; without an agreement, the text found.
std::string theirAnchorHtml(const PartnerResult& partner) {
  // The finding alone decides whether the texts differ; they are not compared again here.
  const bool changed = std::find(partner.ledger.findings.begin(), partner.ledger.findings.end(),
                                 audit::LedgerFinding::AnchorChanged) != partner.ledger.findings.end();
  const std::string found =
      partner.backLinkText ? "<span class=\"found\">" + escapeHtml(foundAnchorCell(partner)) + "</span>" : "";
  // May be empty, when there is neither an agreement nor a text found; ledgerHtml then leaves the
  // span out.
  if (!partner.ledger.agreement) return found;
  const std::string agreed = escapeHtml(agreedAnchorCell(*partner.ledger.agreement));
  // With "Shop" agreed and "Store" found under AnchorChanged, the cell shows both, the agreed one
  // first; without that finding it shows "Shop" alone.
  return changed && !found.empty() ? agreed + " \xE2\x86\x92 " + found : agreed;
}

// One cell, so that the table still fits its frame: the findings (or "as
// agreed"), then the text of their link to us, agreed and found, then the
// agreement's age.
std::string ledgerHtml(const PartnerResult& partner, const AuditResult& result) {
  std::string html;
  for (audit::LedgerFinding finding : partner.ledger.findings) {
    if (!html.empty()) html += escapeHtml(tr(", "));
    html += std::string("<span class=\"finding\" data-finding=\"") + audit::ledgerFindingName(finding) + "\">" +
            escapeHtml(ledgerFindingLabel(finding)) + "</span>";
  }
  // Has to come before the anchor and the age are added: html is empty here only if no finding was
  // written, and ledgerCell supplies the words for that case.
  if (html.empty()) html = escapeHtml(ledgerCell(partner));
  if (const std::string anchor = theirAnchorHtml(partner); !anchor.empty()) {
    html += "<span class=\"agreed\" title=\"" + escapeHtml(tr("Their anchor")) + "\">" + anchor + "</span>";
  }
  if (partner.ledger.agreement) {
    // The age is counted to the day the audit started, not the day the page is written, so
    // rendering the same result later does not make the agreement older.
    const std::string age = agreementAgeCell(*partner.ledger.agreement, audit::localDay(result.startedAt));
    if (!age.empty())
      html += "<span class=\"age\" title=\"" + escapeHtml(tr("Agreed for")) + "\">" + escapeHtml(age) + "</span>";
  }
  return html;
}

// Beside the others when the audit had a ledger.
const std::vector<HtmlColumn>& ledgerColumns() {
  static const std::vector<HtmlColumn> columns = {
      {trLater("Ledger"), "ledger", [](const PartnerResult& p, const AuditResult& a) { return ledgerHtml(p, a); }},
  };
  return columns;
}

std::vector<const HtmlColumn*> columnsOf(const AuditResult& result) {
  std::vector<const HtmlColumn*> columns;
  for (const HtmlColumn& column : htmlColumns()) columns.push_back(&column);
  if (result.ledger) {
    // Before the note, which runs longest.
    auto at = columns.end() - 1;
    // insert may move the vector's storage, so the old iterator cannot be used again; the returned
    // one points at the new column, and one further is the note. With the 14 columns above, Ledger
    // lands at index 13 and Note moves to 14; a second ledger column would go between them, which
    // keeps the order of the list.
    for (const HtmlColumn& column : ledgerColumns()) at = columns.insert(at, &column) + 1;
  }
  return columns;
}

// Makes the cells from the same columnsOf list as the header in tableHtml, because the sort script
// pairs a clicked title with row.cells by position. The "row" class is what the script collects; a
// row without it would not be sorted with the others.
std::string rowHtml(const PartnerResult& partner, const AuditResult& result) {
  std::string row = std::string("<tr class=\"row ") + rowClass(partner.verdict) + "\" data-verdict=\"" +
                    verdictName(partner.verdict) + "\">";
  for (const HtmlColumn* entry : columnsOf(result)) {
    const HtmlColumn& column = *entry;
    row += std::string("<td class=\"") + column.className + "\" data-label=\"" + escapeHtml(tr(column.title)) + "\"";
    // Without data-sort the script falls back on the cell's text. A key is needed where that text
    // does not order well: Verdict sorts by the number of its enumerator, Time by the raw count of
    // the duration and not by its formatted text.
    if (column.sortKey) row += " data-sort=\"" + escapeHtml(column.sortKey(partner)) + "\"";
    row += ">" + column.content(partner, result) + "</td>";
  }
  return row + "</tr>\n";
}

// The label is escaped here but the id is written as given, so callers must pass one made of plain
// characters. The sort script removes these rows on a click, since sorting across the whole table
// breaks up the groups they head.
std::string blockHead(const std::string& label, const char* id, std::size_t columns) {
  return std::string("<tr class=\"block-head\" id=\"") + id + "\"><th colspan=\"" + std::to_string(columns) + "\">" +
         escapeHtml(label) + "</th></tr>\n";
}

std::string tableHtml(const AuditResult& result, RowOrder order) {
  std::string html = "<div class=\"frame\">\n<table id=\"partners\">\n<thead><tr>";
  const std::size_t columns = columnsOf(result).size();
  for (const HtmlColumn* column : columnsOf(result)) html += "<th>" + escapeHtml(tr(column->title)) + "</th>";
  html += "</tr></thead>\n";
  std::vector<const PartnerResult*> attention;
  // Keyed by block number: std::map walks its keys in rising order, so the blocks come out in that
  // order whatever order orderedPartners gives the rows.
  std::map<int, std::vector<const PartnerResult*>> blocks;
  for (const PartnerResult* partner : orderedPartners(result, order)) {
    // Only the verdict order fills the attention group; another order sends each partner to its
    // block. A ledger finding is enough to bring a partner here, though its row is still coloured
    // by the verdict. A partner goes to one group only, so no row appears twice, and inside a
    // group the order of orderedPartners holds.
    if (order == RowOrder::Verdict && (needsAttention(partner->verdict) || !partner->ledger.findings.empty())) {
      attention.push_back(partner);
    } else {
      blocks[linkBlockOf(partner->link.index)].push_back(partner);
    }
  }
  if (!attention.empty()) {
    html += "<tbody class=\"attention\">\n" + blockHead(tr("Needs attention"), "attention", columns);
    for (const PartnerResult* partner : attention) html += rowHtml(*partner, result);
    html += "</tbody>\n";
  }
  // A block whose partners all went to the attention group was never created, so it gets no
  // heading and the ids may skip a number, say from "links-1" to "links-3".
  for (const auto& [block, partners] : blocks) {
    const std::string id = "links-" + std::to_string(block);
    html += "<tbody class=\"block\">\n" + blockHead(linkBlockLabel(block), id.c_str(), columns);
    for (const PartnerResult* partner : partners) html += rowHtml(*partner, result);
    html += "</tbody>\n";
  }
  return html + "</table>\n</div>\n";
}

std::string cardsHtml(const AuditResult& result) {
  const AuditSummary summary = summarize(result);
  const auto card = [](const char* className, std::size_t count, const std::string& label) {
    return std::string("<li class=\"") + className + "\"><b>" + std::to_string(count) + "</b>" + escapeHtml(label) +
           "</li>";
  };
  std::string html = "<ul class=\"cards\" id=\"summary\">" + card("partners", summary.partners, tr("partners")) +
                     card("linking-back", summary.linkingBack, tr("followed link back"));
  for (Verdict verdict : kVerdicts) {
    const std::size_t count = summary.count(verdict);
    // Zero counts are left out except for Ok, whose card stays even at 0. With 9 Ok, 2 Failed and
    // the others at 0, just those two verdict cards follow the two totals.
    if (count == 0 && verdict != Verdict::Ok) continue;
    const char* className = verdict == Verdict::Failed ? "failed" : needsAttention(verdict) ? "warn" : "ok";
    html += std::string("<li class=\"") + className + "\" data-verdict=\"" + verdictName(verdict) + "\"><b>" +
            std::to_string(count) + "</b>" + escapeHtml(verdictLabel(verdict)) + "</li>";
  }
  // Findings are counted apart from verdicts, so one partner can be in a verdict card and in
  // several of these; the cards are not meant to add up to the number of partners.
  for (audit::LedgerFinding finding : audit::kLedgerFindings) {
    const std::size_t count = ledgerFindingCount(result, finding);
    if (count == 0) continue;
    html += std::string("<li class=\"warn\" data-finding=\"") + audit::ledgerFindingName(finding) + "\"><b>" +
            std::to_string(count) + "</b>" + escapeHtml(ledgerFindingLabel(finding)) + "</li>";
  }
  html += "</ul>\n<ul class=\"actions\">";
  for (const std::string& line : actionLines(result)) html += "<li>" + escapeHtml(line) + "</li>";
  return html + "</ul>\n";
}

std::string noticesHtml(const AuditResult& result) {
  std::string html;
  // Takes finished HTML and adds no escaping, so each caller below escapes its own text. The home
  // page failure is written without it because it carries an id and the stronger "failed" class.
  const auto notice = [&](const std::string& text) { html += "<p class=\"notice\">" + text + "</p>\n"; };
  if (result.homePageFailure) {
    html += "<p class=\"notice failed\" id=\"home-page-failure\">" +
            escapeHtml(homePageFailureLine(result.domain, *result.homePageFailure)) + "</p>\n";
  }
  if (const auto none = noPartnersLine(result)) notice(escapeHtml(*none));
  if (result.interrupted) {
    // The first number is the results at hand, the second the partners there were to check: 12
    // results out of 30 give "Interrupted: 12 of 30 partners were checked."
    notice(escapeHtml(fill(tr("Interrupted: %1 of %2 partners were checked."),
                           {std::to_string(result.partners.size()), std::to_string(result.partnerCount)})));
  }
  if (!result.ignored.empty()) {
    std::string hosts;
    for (const PartnerLink& link : result.ignored) hosts += (hosts.empty() ? "" : ", ") + link.host;
    // Escaping comes after fill, so the host names are covered together with the translated
    // sentence.
    notice(escapeHtml(fill(tr("Not checked, as asked: %1."), {hosts})));
  }
  return html;
}

// The ledger's own section: what it held, the rows it skipped, the
// partners our home page lacks, and what to do about each finding.
std::string ledgerSectionHtml(const AuditResult& result) {
  // An empty string leaves the section out, since auditToHtml simply joins the parts.
  if (!result.ledger) return {};
  const audit::LedgerReview& review = *result.ledger;
  const std::chrono::sys_days auditDay = audit::localDay(result.startedAt);
  std::string html = "<section id=\"ledger\">\n<h2>" + escapeHtml(tr("Exchange ledger")) + "</h2>\n";
  // trn picks the wording by the number, then fill sets %1 to the source and %2 to the count: in
  // English, 1 gives "agreement" and 3 gives "agreements".
  html += "<p class=\"muted\">" +
          escapeHtml(fill(trn("%1: %2 agreement", "%1: %2 agreements", review.agreements),
                          {review.source, std::to_string(review.agreements)})) +
          "</p>\n";
  if (!review.rowErrors.empty()) {
    html += "<ul class=\"row-errors\">";
    for (const audit::LedgerRowError& error : review.rowErrors) {
      html += "<li>" + escapeHtml(ledgerRowErrorText(error)) + "</li>";
    }
    html += "</ul>\n";
  }
  // Gathers the lines of both loops below, dropped agreements first and then the partners in
  // result order, so that they form one list after the table.
  std::vector<std::string> advice;
  if (!review.dropped.empty()) {
    html += "<div class=\"frame\"><table id=\"dropped\">\n<thead><tr><th>" + escapeHtml(tr("Partner")) + "</th><th>" +
            escapeHtml(tr("Our anchor")) + "</th><th>" + escapeHtml(tr("Agreed for")) + "</th><th>" +
            escapeHtml(tr("Contact")) + "</th></tr></thead>\n<tbody>\n";
    // These rows are written by hand because the functions of HtmlColumn need a PartnerResult, and
    // an agreement missing from our home page has none. The data-label values repeat the titles of
    // the header above for the narrow layout and must be kept in step with them.
    for (const audit::Agreement& agreement : review.dropped) {
      html += "<tr class=\"row warn\" data-finding=\"we-dropped\"><td class=\"partner\" data-label=\"" +
              escapeHtml(tr("Partner")) + "\">" + escapeHtml(agreement.site) + " <span class=\"finding\">" +
              escapeHtml(ledgerFindingLabel(audit::LedgerFinding::WeDropped)) +
              "</span></td><td class=\"agreed\" data-label=\"" + escapeHtml(tr("Our anchor")) + "\">" +
              escapeHtml(agreement.ourAnchor.empty() ? std::string("-") : agreement.ourAnchor) +
              "</td><td class=\"number\" data-label=\"" + escapeHtml(tr("Agreed for")) + "\">" +
              escapeHtml(agreementAgeCell(agreement, auditDay)) + "</td><td class=\"note\" data-label=\"" +
              escapeHtml(tr("Contact")) + "\">" + escapeHtml(agreement.contact) + "</td></tr>\n";
      advice.push_back(ledgerAdvice(audit::LedgerFinding::WeDropped, &agreement, nullptr, agreement.site));
    }
    html += "</tbody></table></div>\n";
  }
  for (const PartnerResult& partner : result.partners) {
    // Points into result, which outlives this call. It is null when a partner has a finding but no
    // agreement.
    const audit::Agreement* agreement = partner.ledger.agreement ? &*partner.ledger.agreement : nullptr;
    for (audit::LedgerFinding finding : partner.ledger.findings) {
      advice.push_back(ledgerAdvice(finding, agreement, &partner, partner.link.host));
    }
  }
  if (!advice.empty()) {
    html += "<h3>" + escapeHtml(tr("What to do")) + "</h3>\n<ul class=\"advice\">";
    for (const std::string& line : advice) html += "<li>" + escapeHtml(line) + "</li>";
    html += "</ul>\n";
  }
  html += "<dl class=\"legend\">";
  // Explains the whole list of findings, whether or not one occurred in this audit.
  for (audit::LedgerFinding finding : audit::kLedgerFindings) {
    html += "<dt>" + escapeHtml(ledgerFindingLabel(finding)) + "</dt><dd>" + escapeHtml(ledgerFindingMeaning(finding)) +
            "</dd>";
  }
  return html + "</dl>\n</section>\n";
}

std::string legendHtml(const AuditResult& result) {
  std::string html = "<h2>" + escapeHtml(tr("Verdicts, worst first")) + "</h2>\n<dl class=\"legend\">";
  // The heading promises worst first, and the order comes straight from kVerdicts, so that array
  // has to keep it. The audit's own rules go to verdictMeaning, so the meanings belong to the
  // limits used in this run.
  for (Verdict verdict : kVerdicts) {
    html += "<dt>" + escapeHtml(verdictLabel(verdict)) + "</dt><dd>" +
            escapeHtml(verdictMeaning(verdict, result.rules)) + "</dd>";
  }
  // Not a verdict but a word the Snapshot column can show; it shares the list.
  html += "<dt>" + escapeHtml(tr("none")) + "</dt><dd>" +
          escapeHtml(tr("in the Snapshot column: Baidu has no snapshot of the site")) + "</dd>";
  return html + "</dl>\n";
}

}  // namespace

std::string auditToHtml(const AuditResult& result, const HtmlOptions& options) {
  const std::string domain = escapeHtml(result.domain);
  // Escaped once, after the domain is filled in, then used as it is in both the title element and
  // the heading.
  const std::string title = escapeHtml(fill(tr("Friend links of %1"), {result.domain}));
  // The page takes its language from currentLanguage and not from an option, so the language has
  // to be set before the call and stay the same until the end, or the lang attribute and the texts
  // would disagree.
  std::string html = std::string("<!DOCTYPE html>\n<html lang=\"") +
                     (currentLanguage() == ReportLanguage::Chinese ? "zh-CN" : "en") +
                     "\">\n<head>\n<meta charset=\"utf-8\" />\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>" +
                     title + "</title>\n<style>" + kStyle + kChangesStyle + kChartStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>" + title + "</h1>\n";
  html += "<p class=\"muted\" id=\"audited\">" +
          escapeHtml(fill(tr("Audited %1. %2 partner links, checked by %3 workers in %4."),
                          {auditTimeCell(result), std::to_string(result.partnerCount), std::to_string(result.jobs),
                           durationCell(result.elapsed)})) +
          "</p>\n";
  if (options.changes) html += changesHtml(*options.changes, result.domain);
  // The pointer is tested first because the trend is optional and is dereferenced right after.
  if (options.trend && options.trend->audits.size() >= 2) {
    html += chartFigureHtml(siteChartSvg(*options.trend, chartWords(currentLanguage())), "trend");
  }
  html += cardsHtml(result) + noticesHtml(result) + tableHtml(result, options.order) + ledgerSectionHtml(result) +
          legendHtml(result);
  // Has to follow the table: the script looks up the column titles as soon as it runs, so in the
  // head it would find none and no column would sort.
  html += std::string("<script>") + kSortScript + "</script>\n";
  return html + "</body>\n</html>\n";
}

}  // namespace tevrak::report
