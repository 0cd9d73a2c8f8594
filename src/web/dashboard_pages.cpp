/*
 * Builds the HTML of three pages: the dashboard of all sites, the page of one site and the page of
 * one of its partners. Each is put together as one string, from pageStart() to the closing tags.
 * The helpers differ in what they escape: link() takes plain text, while cell() takes finished
 * HTML. Words are translated for the page's language, and address() carries that language on to
 * the next page. The dashboard's rows come from a function of their own, so they can also be made
 * without the page around them.
 */
#include "web/dashboard_pages.h"

#include "automation/html_escape.h"
#include "report/audit_cells.h"
#include "report/chart_html.h"
#include "report/chart_words.h"
#include "report/history_page.h"
#include "report/partner_chart.h"
#include "report/report_dates.h"
#include "report/site_chart.h"
#include "report/sparkline.h"

namespace tevrak::web {

namespace {

using automation::escapeHtml;
using report::fill;
using report::trAs;
using report::trInAs;

// Up to 700px wide the table falls apart into blocks and its headings vanish, so a cell shows its
// label from the data-label attribute that cell() writes. A cell with no content at all is hidden
// there, so a builder with nothing to show must return an empty string, not a blank.
constexpr const char* kPageStyle = R"css(
body { font-family: "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin-bottom: .2em; overflow-wrap: anywhere; }
h2 { font-size: 1.15em; }
a { color: #1f4e79; }
.muted { color: #666; }
nav { margin-bottom: 1em; }
form.audit { margin: 1em 0; display: flex; flex-wrap: wrap; gap: .5em; align-items: center; }
form.audit input { font-size: 1em; padding: .3em .5em; min-width: 0; flex: 1 1 12em; max-width: 24em; }
form.audit button { font-size: 1em; padding: .3em 1em; }
.frame { overflow-x: auto; max-width: 100%; }
table.sites { border-collapse: collapse; width: 100%; font-size: .95em; }
table.sites th, table.sites td { border-bottom: 1px solid #ddd; padding: .45em .5em; text-align: left; vertical-align: top; }
table.sites th { background: #f6f8fa; }
td.site { overflow-wrap: anywhere; font-weight: bold; }
.chip { display: inline-block; border: 1px solid #ccc; border-radius: 4px; padding: 0 .35em; margin: 0 .2em .2em 0; white-space: nowrap; font-size: .9em; }
.chip.failed { border-color: #b3261e; color: #b3261e; }
.chip.warn { border-color: #9a6700; color: #9a6700; }
.chip.ok { border-color: #3f7f4f; color: #2d5e39; }
.spark { font-family: "DejaVu Sans Mono", monospace; letter-spacing: 1px; white-space: nowrap; }
.changed { overflow-wrap: anywhere; }
.running { color: #9a6700; font-weight: bold; }
ul.partners { columns: 16em; padding-left: 1.2em; }
ul.partners li { overflow-wrap: anywhere; }
@media (max-width: 700px) {
  body { margin: .8em; }
  table.sites, table.sites thead, table.sites tbody, table.sites tr, table.sites td { display: block; width: auto; }
  table.sites thead { display: none; }
  table.sites tr { border: 1px solid #ccc; border-radius: 6px; margin: .6em 0; padding: .3em .5em; }
  table.sites td { border: none; padding: .15em 0; }
  table.sites td::before { content: attr(data-label) ": "; color: #666; }
  table.sites td.site::before { content: none; }
  table.sites td:empty { display: none; }
}
)css";

// Leaves the body open; the callers close it. The chart and history table styles go into the one
// style element, as the pages embed parts made by report.
std::string pageStart(const std::string& title, const PageLanguage& language) {
  return std::string("<!DOCTYPE html>\n<html lang=\"") +
         (language.language == ReportLanguage::Chinese ? "zh-CN" : "en") +
         "\">\n<head>\n<meta charset=\"utf-8\" />\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>" +
         escapeHtml(title) + "</title>\n<style>" + kPageStyle + report::kChartStyle + report::kHistoryTableStyle +
         "</style>\n</head>\n<body>\n";
}

// The translation comes back unescaped: callers escape it when they put it into HTML.
std::string word(const PageLanguage& language, const char* message) { return trAs(language.language, message); }

// An address of this server, keeping the page's language.
std::string address(const std::string& path, const PageLanguage& language) { return path + language.query; }

// Escapes both href and text, so an address with "&" must be passed raw, or it would be escaped
// twice. className goes in as it is.
std::string link(const std::string& href, const std::string& text, const char* className = nullptr) {
  return "<a href=\"" + escapeHtml(href) + "\"" + (className ? std::string(" class=\"") + className + "\"" : "") + ">" +
         escapeHtml(text) + "</a>";
}

// The first stack is marked failed, the last stays neutral, and those between are ok or warn by
// name. The name is wrapped in a string_view so that characters are compared, not pointers.
const char* chipClass(std::size_t stack) {
  if (stack == 0) return "failed";
  if (stack + 1 == history::kSeriesStacks) return "";
  return std::string_view(history::stackName(stack)) == "ok" ? "ok" : "warn";
}

std::string verdictChips(const history::SiteMoment& moment, const PageLanguage& language) {
  const report::ChartWords words = report::chartWords(language.language);
  std::string html;
  for (std::size_t stack = 0; stack < history::kSeriesStacks; ++stack) {
    // A count of 0 gets no chip: counts of 2, 0 and 1 make two chips.
    if (moment.stacks[stack] == 0) continue;
    html += std::string("<span class=\"chip ") + chipClass(stack) + "\" data-stack=\"" + history::stackName(stack) +
            "\" data-count=\"" + std::to_string(moment.stacks[stack]) + "\">" +
            escapeHtml(std::to_string(moment.stacks[stack]) + " " + words.stack(stack)) + "</span>";
  }
  return html;
}

// Empty when there is nothing to compare: no audit yet, or no record of changes for a site with
// several. In English, five changes give "5 changes", the first three by kind and host, and then
// "and 2 more".
std::string changedHtml(const DashboardSite& site, const PageLanguage& language) {
  if (!site.listing) return "";
  if (site.listing->audits == 1) return escapeHtml(word(language, "the first audit"));
  if (!site.changes) return "";
  const auto& changes = site.changes->changes;
  if (changes.empty()) return escapeHtml(word(language, "no changes"));
  // One change has a message of its own, since the plural with a number would read wrong for 1.
  std::string html =
      "<b>" +
      escapeHtml(changes.size() == 1 ? std::string(word(language, "1 change"))
                                     : fill(word(language, "%1 changes"), {std::to_string(changes.size())})) +
      "</b>: ";
  constexpr std::size_t kShown = 3;
  for (std::size_t i = 0; i < changes.size() && i < kShown; ++i) {
    html += (i ? ", " : "") +
            escapeHtml(std::string(trInAs(language.language, "change", history::changeName(changes[i].kind))) + " " +
                       changes[i].host);
  }
  if (changes.size() > kShown) {
    html += " " + escapeHtml(fill(word(language, "and %1 more"), {std::to_string(changes.size() - kShown)}));
  }
  return html;
}

// A run in progress takes the place of the next time, whether it is marked on the site or on its
// schedule. With neither a run nor a schedule the cell stays empty.
std::string nextRunHtml(const DashboardSite& site, const PageLanguage& language) {
  if (site.running || (site.schedule && site.schedule->running)) {
    return "<span class=\"running\">" + escapeHtml(word(language, "running now")) + "</span>";
  }
  if (!site.schedule) return "";
  return "<time data-next-run=\"" + escapeHtml(report::isoTimeOf(site.schedule->nextRun)) + "\">" +
         escapeHtml(report::dateTimeOf(site.schedule->nextRun)) + "</time>";
}

// html goes in unescaped, so callers must have escaped any text in it.
std::string cell(const PageLanguage& language, const char* label, const char* className, const std::string& html) {
  return std::string("<td class=\"") + className + "\" data-label=\"" + escapeHtml(word(language, label)) + "\">" +
         html + "</td>";
}

}  // namespace

// Percent-encodes all but ASCII letters, digits, '.', '-' and '_', so a slash in a name cannot
// start another path segment: '/' is 0x2F and becomes %2F. Text beyond ASCII is encoded byte by
// byte.
std::string pathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte above 127 would be negative, and so would the index into kHex.
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '.' ||
        c == '-' || c == '_') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// A site without an audit gets a row too, with a count of 0, no data-latest and the words for not
// audited yet. The cells follow the order of the headings in dashboardHtml() and repeat them as
// labels, so the two must change together.
std::string dashboardRowsHtml(const std::vector<DashboardSite>& sites, const PageLanguage& language) {
  std::string html;
  for (const DashboardSite& site : sites) {
    const std::string sitePath = address("/site/" + pathSegment(site.domain), language);
    html += "<tr class=\"site\" data-site=\"" + escapeHtml(site.domain) + "\" data-audits=\"" +
            std::to_string(site.listing ? site.listing->audits : 0) + "\"" +
            (site.listing ? " data-latest=\"" + std::to_string(site.listing->latest.id) + "\"" : std::string()) + ">";
    html += cell(language, "Site", "site", link(sitePath, site.domain));
    if (site.listing) {
      html += cell(language, "Last audit", "last",
                   "<time datetime=\"" + escapeHtml(report::isoTimeOf(site.listing->latest.started)) + "\">" +
                       escapeHtml(report::dateTimeOf(site.listing->latest.started)) + "</time>");
    } else {
      html += cell(language, "Last audit", "last",
                   "<span class=\"muted\">" + escapeHtml(word(language, "not audited yet")) + "</span>");
    }
    html += cell(language, "Verdicts", "verdicts", site.latest ? verdictChips(*site.latest, language) : "");
    std::string spark;
    if (!site.followedBack.empty()) {
      // Copied into optionals, the form that sparkline() is given; here no value is missing.
      std::vector<std::optional<std::int64_t>> values(site.followedBack.begin(), site.followedBack.end());
      std::string data;
      // A comma goes only between numbers: 3, 4 and 4 become "3,4,4". The last value also stands
      // beside the line as plain text.
      for (const std::int64_t value : site.followedBack) data += (data.empty() ? "" : ",") + std::to_string(value);
      spark = "<span class=\"spark\" data-values=\"" + data + "\" title=\"" +
              escapeHtml(word(language, "followed links back")) + "\">" + escapeHtml(report::sparkline(values)) +
              "</span> " + std::to_string(site.followedBack.back());
    }
    html += cell(language, "Followed links back", "followed", spark);
    html += cell(language, "What changed", "changed", changedHtml(site, language));
    html += cell(language, "Next audit", "next", nextRunHtml(site, language));
    html += "</tr>\n";
  }
  return html;
}

// recording only decides on a note; the form, the table and the script are written either way.
std::string dashboardHtml(const std::vector<DashboardSite>& sites, const PageLanguage& language, bool recording) {
  const std::string title = word(language, "Friend-link audits");
  std::string html = pageStart(title, language);
  html += "<h1>" + escapeHtml(title) + "</h1>\n";
  html +=
      "<form class=\"audit\" method=\"get\" action=\"/audit\"><label for=\"domain\">" +
      escapeHtml(word(language, "Audit a site now")) +
      "</label> <input id=\"domain\" name=\"domain\" type=\"text\" placeholder=\"example.com\" spellcheck=\"false\" "
      "autocapitalize=\"off\" required />";
  // A GET form puts its fields in place of the action's query, so the language has to travel as a
  // field. With an empty query no field is added.
  if (!language.query.empty()) {
    html += std::string("<input type=\"hidden\" name=\"lang\" value=\"") +
            (language.language == ReportLanguage::Chinese ? "zh" : "en") + "\" />";
  }
  html += "<button type=\"submit\">" + escapeHtml(word(language, "Audit")) + "</button></form>\n";
  if (!recording) {
    html += "<p class=\"muted\">" + escapeHtml(word(language, "This server records no audits: it has no history.")) +
            "</p>\n";
  }
  // Written in both cases and merely hidden when there are rows, so the element with this id is
  // there either way.
  html += "<p class=\"muted\" id=\"empty\"" + std::string(sites.empty() ? "" : " hidden") + ">" +
          escapeHtml(word(language, "No audit in the history yet.")) + "</p>\n";
  html += "<div class=\"frame\"><table class=\"sites\" id=\"sites\"><thead><tr>";
  for (const char* heading : {"Site", "Last audit", "Verdicts", "Followed links back", "What changed", "Next audit"}) {
    html += "<th>" + escapeHtml(word(language, heading)) + "</th>";
  }
  html += "</tr></thead>\n<tbody id=\"site-rows\">\n" + dashboardRowsHtml(sites, language) + "</tbody></table></div>\n";
  html += "<footer class=\"muted\"><p>" + link(address("/audit", language), word(language, "The audit page")) + " · " +
          link("/pages/", word(language, "Script pages")) + "</p></footer>\n";
  html += "<script src=\"/audit-page/dashboard.js\"></script>\n";
  return html + "</body>\n</html>\n";
}

// latest may be null and schedule empty; then the partner list or the next time is left out, while
// the chart and the table of audits are written regardless.
std::string sitePageHtml(const history::SiteSeries& series, const std::vector<history::AuditListing>& audits,
                         const history::AuditRecord* latest, const std::optional<ScheduledSite>& schedule,
                         const PageLanguage& language) {
  const std::string title = fill(word(language, "The audits of %1"), {series.domain});
  std::string html = pageStart(title, language);
  html += "<nav>" + link(address("/", language), word(language, "All sites")) + "</nav>\n";
  // The domain joins a query that may already be there: "/audit?domain=b.example", or
  // "/audit?lang=en&domain=b.example" when the page's query is "?lang=en".
  html +=
      "<h1>" + escapeHtml(title) + "</h1>\n<p>" +
      link(address("/audit", language) + (language.query.empty() ? "?" : "&") + "domain=" + pathSegment(series.domain),
           word(language, "Audit it now"));
  if (schedule) {
    html += " · " + escapeHtml(word(language, "Next audit")) + ": <time data-next-run=\"" +
            escapeHtml(report::isoTimeOf(schedule->nextRun)) + "\">" +
            escapeHtml(report::dateTimeOf(schedule->nextRun)) + "</time>";
  }
  html += "</p>\n";
  html += report::chartFigureHtml(report::siteChartSvg(series, report::chartWords(language.language)), "site-chart");
  if (latest) {
    html += "<h2>" + escapeHtml(word(language, "Partners in the latest audit")) + "</h2>\n<ul class=\"partners\">";
    for (const history::PartnerRecord& partner : latest->partners) {
      // The names are encoded one by one, since the slashes between them must stay slashes.
      const std::string path = "/site/" + pathSegment(series.domain) + "/partner/" + pathSegment(partner.host);
      // The stored verdict is shown only for a checked partner; otherwise the mark is
      // "not-checked", whatever the record holds.
      const std::string verdict = partner.coverage == history::Coverage::Checked ? partner.verdict : "not-checked";
      html += "<li data-host=\"" + escapeHtml(partner.host) + "\" data-verdict=\"" + escapeHtml(verdict) + "\">" +
              link(address(path, language), partner.host) + "</li>";
    }
    html += "</ul>\n";
  }
  html += "<h2>" + escapeHtml(word(language, "Audits")) + "</h2>\n";
  // The table leaves the address of an audit to this callback: id 12 leads to /api/audits/12.json.
  html += "<div class=\"frame\">" +
          report::auditsTableHtml(audits, language.language,
                                  [](std::int64_t id) { return "/api/audits/" + std::to_string(id) + ".json"; }) +
          "</div>\n";
  return html + "</body>\n</html>\n";
}

// Title, chart and table draw on the same series. The title's template is given the host first and
// the domain second, and the navigation leads back up to the site and to all sites.
std::string partnerPageHtml(const history::PartnerSeries& series, const PageLanguage& language) {
  const report::ChartWords words = report::chartWords(language.language);
  const std::string title = fill(words.partnerTitle, {series.host, series.domain});
  std::string html = pageStart(title, language);
  html += "<nav>" + link(address("/", language), word(language, "All sites")) + " · " +
          link(address("/site/" + pathSegment(series.domain), language), series.domain) + "</nav>\n";
  html += "<h1>" + escapeHtml(title) + "</h1>\n";
  html += report::chartFigureHtml(report::partnerChartSvg(series, words), "partner-chart");
  html += "<div class=\"frame\">" + report::partnerPointsTableHtml(series, language.language) + "</div>\n";
  return html + "</body>\n</html>\n";
}

}  // namespace tevrak::web
