/*
 * Builds two standalone HTML pages about recorded audits, each as one string: head, chart figure,
 * table, closing tags. The page functions read the process's language once and hand it down, while
 * the table functions take it from their caller, so a table can speak another language than the
 * process. Plain text passes through escapeHtml in pageHead, cell or the word lambdas; styles and
 * chart markup are appended as they are. Both tables walk their input backwards, so callers must
 * pass records oldest first to get the newest on top.
 */
#include "report/history_page.h"

#include "audit/partner_verdict.h"
#include "automation/html_escape.h"
#include "report/audit_cells.h"
#include "report/chart_html.h"
#include "report/partner_chart.h"
#include "report/report_dates.h"
#include "report/site_chart.h"

namespace tevrak::report {

using automation::escapeHtml;

using audit::kVerdicts;
using audit::verdictNamed;

namespace {

// Takes a plain title and escapes it for both the title element and the heading; a title escaped
// beforehand would show its entities. The styles go in raw because a style element does not decode
// entities. The body is left open, so the caller has to append the closing tags.
std::string pageHead(const std::string& title, ReportLanguage language) {
  return std::string("<!DOCTYPE html>\n<html lang=\"") + (language == ReportLanguage::Chinese ? "zh-CN" : "en") +
         "\">\n<head>\n<meta charset=\"utf-8\" />\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>" +
         escapeHtml(title) + "</title>\n<style>\nbody { font-family: sans-serif; margin: 1.5em; color: #222; }\n" +
         "h1 { font-size: 1.4em; overflow-wrap: anywhere; }\n@media (max-width: 700px) { body { margin: .8em; } }" +
         kChartStyle + kHistoryTableStyle + "</style>\n</head>\n<body>\n<h1>" + escapeHtml(title) + "</h1>\n";
}

// Escapes its text, so a cell with markup inside, such as a link, cannot be built here. className
// is written unescaped and must be a plain literal; null leaves the attribute out. For example,
// "7" with "number" gives <td class="number">7</td>.
std::string cell(const std::string& text, const char* className = nullptr) {
  return std::string("<td") + (className ? std::string(" class=\"") + className + "\"" : "") + ">" + escapeHtml(text) +
         "</td>";
}

// Only an absent value gives the missing text; a recorded 0 prints as "0".
std::string numberOr(const std::optional<std::int64_t>& value, const std::string& missing) {
  return value ? std::to_string(*value) : missing;
}

// A name that verdictNamed does not know is returned unchanged, so the row still shows what was
// recorded.
std::string verdictWords(const std::string& name, ReportLanguage language) {
  const auto verdict = verdictNamed(name);
  if (!verdict) return name;
  // verdictLabel speaks the process's language; a page may ask for another.
  static constexpr const char* kLabels[] = {trLater("failed"),         trLater("no link back"),   trLater("text only"),
                                            trLater("script only"),    trLater("nofollow"),       trLater("link farm"),
                                            trLater("stale snapshot"), trLater("search refused"), trLater("ok")};
  // The labels are picked by the verdict's numeric value. This check compares only the counts, so
  // a new or moved verdict needs its label at the same position here.
  static_assert(std::size(kLabels) == std::size(kVerdicts));
  // The array holds untranslated text and is translated at each call, so one static array serves
  // both languages.
  return trAs(language, kLabels[static_cast<std::size_t>(*verdict)]);
}

}  // namespace

// The selectors are bound to the history class, so the style leaves other tables on a page alone.
// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this file.
const char* const kHistoryTableStyle = R"css(
table.history { border-collapse: collapse; font-size: .9em; margin: 1em 0; }
table.history th, table.history td { border: 1px solid #ddd; padding: .3em .6em; text-align: left; }
table.history th { background: #f6f8fa; }
table.history td.number { text-align: right; }
table.history tr.failed { background: #fde7e9; }
)css";

std::string auditsTableHtml(const std::vector<history::AuditListing>& audits, ReportLanguage language,
                            std::string (*auditLink)(std::int64_t id)) {
  // Headings are joined into the markup without cell, so this escapes the translation itself.
  const auto word = [language](const char* message) { return escapeHtml(trAs(language, message)); };
  std::string html = "<table class=\"history\" id=\"audits\">\n<thead><tr><th>" + word("Audit") + "</th><th>" +
                     word("Date") + "</th><th>" + word("Partners") + "</th><th>" + word("Link back") + "</th><th>" +
                     word("Nofollow") + "</th><th>" + word("Failed") + "</th><th>" + word("Changes") + "</th><th>" +
                     word("Note") + "</th></tr></thead>\n<tbody>\n";
  for (auto audit = audits.rbegin(); audit != audits.rend(); ++audit) {
    const std::string date = report::dateTimeOf(audit->started);
    // The linked cell is written by hand because cell would escape the anchor tag. The address is
    // escaped too, so a quote or ampersand in it cannot break the href. Without auditLink the date
    // is a plain cell.
    const std::string dateCell =
        auditLink ? "<td><a href=\"" + escapeHtml(auditLink(audit->id)) + "\">" + escapeHtml(date) + "</a></td>"
                  : cell(date);
    html += "<tr class=\"audit\" data-audit=\"" + std::to_string(audit->id) + "\">" +
            cell(std::to_string(audit->id), "number") + dateCell +
            cell(std::to_string(audit->tally.partners), "number") +
            cell(std::to_string(audit->tally.linkingBack), "number") +
            cell(std::to_string(audit->tally.nofollow), "number") +
            cell(std::to_string(audit->tally.failed), "number") + cell(std::to_string(audit->changes), "number") +
            cell(audit->interrupted ? trAs(language, "interrupted") : "") + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

std::string partnerPointsTableHtml(const history::PartnerSeries& series, ReportLanguage language) {
  const auto word = [language](const char* message) { return escapeHtml(trAs(language, message)); };
  // Kept unescaped, since cell escapes it later. It stands for a missing Baidu or Google number,
  // while a missing outbound count or snapshot age shows "-".
  const std::string missing = trAs(language, "no answer");
  std::string html = "<table class=\"history\" id=\"points\">\n<thead><tr><th>" + word("Audit") + "</th><th>" +
                     word("Date") + "</th><th>" + word("Verdict") + "</th><th>" + word("Baidu") + "</th><th>" +
                     word("Google") + "</th><th>" + word("Outbound") + "</th><th>" + word("Snapshot age") +
                     "</th></tr></thead>\n<tbody>\n";
  for (auto point = series.points.rbegin(); point != series.points.rend(); ++point) {
    // The recorded verdict is used only for a point that was checked; otherwise the cell says so.
    const std::string verdict = point->checked ? verdictWords(point->verdict, language) : trAs(language, "not checked");
    // A failed point gets the class "point failed", whose second word matches the tr.failed rule
    // of kHistoryTableStyle.
    html += std::string("<tr class=\"point") + (point->failed ? " failed" : "") + "\" data-audit=\"" +
            std::to_string(point->auditId) + "\">" + cell(std::to_string(point->auditId), "number") +
            cell(report::dateTimeOf(point->started)) + cell(verdict) + cell(numberOr(point->baidu, missing), "number") +
            cell(numberOr(point->google, missing), "number") + cell(numberOr(point->outbound, "-"), "number") +
            cell(numberOr(point->snapshotAgeDays, "-"), "number") + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

std::string siteHistoryHtml(const history::SiteSeries& series, const std::vector<history::AuditListing>& audits) {
  const ReportLanguage language = currentLanguage();
  const ChartWords words = chartWords(language);
  std::string html = pageHead(fill(tr("The audits of %1"), {series.domain}), language);
  html += chartFigureHtml(siteChartSvg(series, words), "site-chart");
  // No auditLink is passed, so the dates in this standalone page are plain text.
  html += auditsTableHtml(audits, language);
  return html + "</body>\n</html>\n";
}

std::string partnerHistoryHtml(const history::PartnerSeries& series) {
  const ReportLanguage language = currentLanguage();
  const ChartWords words = chartWords(language);
  // The title pattern comes from the chart's words, with the host as its first value and the
  // domain as its second.
  std::string html = pageHead(fill(words.partnerTitle, {series.host, series.domain}), language);
  html += chartFigureHtml(partnerChartSvg(series, words), "partner-chart");
  html += partnerPointsTableHtml(series, language);
  return html + "</body>\n</html>\n";
}

}  // namespace tevrak::report
