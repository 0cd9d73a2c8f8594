/*
 * Builds the whole page as one string, from small helpers that each return a finished piece of
 * HTML. auditToHtml puts together the head, the changes if given, the summary, the notices and the
 * table; tableHtml sorts the partners into groups and rowHtml writes one row with the texts of the
 * shared cell functions. Plain text is escaped at the point where it enters the markup, and
 * helpers such as cell and notice insert what they get unchanged. Whoever adds a column or a
 * message must therefore escape its text first, and exactly once.
 */
#include "audit/report/audit_report_html.h"

#include <map>
#include <vector>

#include "audit/report/audit_cells.h"
#include "audit/report/change_report.h"
#include "audit/report/html_text.h"
#include "audit/report/link_images.h"
#include "automation/base64.h"
#include "automation/variant_coerce.h"

namespace tevrak::audit::report {

using automation::encodeBase64;

namespace {

// Must equal the number of header cells in tableHtml and of cells in rowHtml, as the group heading
// spans this many columns.
constexpr int kColumnCount = 13;

// The row colours select on class names that rowHtml takes from verdictName, so a renamed verdict
// loses its colour unless the rule here is renamed as well.
constexpr const char* kStyle = R"css(
body { font-family: "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.4em; }
.summary { display: flex; gap: 1em; padding: 0; list-style: none; }
.summary li { border: 1px solid #ccc; border-radius: 6px; padding: .6em 1em; min-width: 7em; }
.summary b { display: block; font-size: 1.6em; }
.summary .failed b { color: #b3261e; }
.summary .nofollow b { color: #9a6700; }
.notice { background: #fff4e5; border-left: 4px solid #9a6700; padding: .5em 1em; }
table { border-collapse: collapse; margin-top: 1em; font-size: .9em; }
th, td { border: 1px solid #ddd; padding: .3em .6em; text-align: left; vertical-align: top; white-space: nowrap; }
td.note { white-space: normal; min-width: 16em; max-width: 32em; }
td.number { text-align: right; }
tr.group-head th { background: #eef2f7; }
tr.failed { background: #fde7e9; }
tr.nofollow, tr.unlinked, tr.no-back-link { background: #fff8e1; }
td.back img { vertical-align: middle; margin-right: .3em; }
.muted { color: #888; }
)css";

// The image bytes go into the address itself as base64. The alt text carries the answer where
// images are not shown.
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

// Takes raw text and escapes both parts itself, so the result can go straight into cell.
std::string linkTo(const std::string& address, const std::string& text) {
  if (!isWebAddress(address)) return escapeHtml(text);
  return "<a href=\"" + escapeHtml(address) + "\" rel=\"noreferrer nofollow\">" + escapeHtml(text) + "</a>";
}

// content is HTML already and is inserted as it stands.
std::string cell(const std::string& content, const char* className = nullptr) {
  return className ? std::string("<td class=\"") + className + "\">" + content + "</td>" : "<td>" + content + "</td>";
}

std::string backLinkHtml(const PartnerResult& partner) {
  if (!partner.backLink) return "?";
  return imageTag(*partner.backLink) + backLinkCell(partner);
}

std::string badgeHtml(const PartnerResult& partner) {
  // A call that raised shows as "error", and an answer without a badge address is shown as text,
  // such as "E".
  if (!partner.pr) return "error";
  const auto address = badgeAddress(*partner.pr);
  if (!address) return escapeHtml(*partner.pr);
  return linkTo(*address, "badge");
}

std::string anchorHtml(const PartnerLink& link) {
  // Blank or empty anchor text would leave an unreadable cell, so a placeholder stands in for it.
  if (link.anchorText.find_first_not_of(" \t\r\n") == std::string::npos) return "<span class=\"muted\">(image)</span>";
  return escapeHtml(link.anchorText);
}

std::string rowHtml(const PartnerResult& partner) {
  // The cells below must keep the order of the header in tableHtml. Those added without escapeHtml
  // hold numbers, fixed words or HTML that a helper has already escaped.
  std::string row = std::string("<tr class=\"") + verdictName(verdictOf(partner)) + "\">";
  row += cell(std::to_string(partner.link.index), "number");
  row += cell(anchorHtml(partner.link));
  row += cell(linkTo(partner.link.address, partner.link.address));
  row += cell(backLinkHtml(partner), "back");
  row += cell(escapeHtml(relCell(partner)));
  row += cell(outboundCell(partner), "number");
  row += cell(escapeHtml(metricCell(partner.baidu)), "number");
  row += cell(escapeHtml(metricCell(partner.kz)));
  row += cell(escapeHtml(metricCell(partner.guge)), "number");
  row += cell(badgeHtml(partner));
  row += cell(statusCell(partner), "number");
  row += cell(durationCell(partner.fetch.elapsed), "number");
  row += cell(escapeHtml(noteOf(partner)), "note");
  return row + "</tr>\n";
}

std::string groupHead(int group) {
  // The first group is one short because entries start at 1: group 1 covers 1 to 9, group 2 covers
  // 10 to 19. The general formula would give 0 for group 1.
  const int first = group == 1 ? 1 : (group - 1) * 10;
  const int last = group * 10 - 1;
  return "<tr class=\"group-head\"><th colspan=\"" + std::to_string(kColumnCount) + "\">Group " +
         std::to_string(group) + " &middot; entries " + std::to_string(first) + "&ndash;" + std::to_string(last) +
         "</th></tr>\n";
}

std::string tableHtml(const AuditResult& result) {
  // The map keeps the groups in ascending order whatever the order of the partners, and within a
  // group their order in the result is kept. The pointers refer to result.partners, which must not
  // change while they are in use.
  std::map<int, std::vector<const PartnerResult*>> groups;
  for (const PartnerResult& partner : result.partners) groups[groupOf(partner.link.index)].push_back(&partner);
  std::string html =
      "<table id=\"partners\">\n<thead><tr><th>#</th><th>Anchor text</th><th>Partner</th><th>Back link</th>"
      "<th>Rel</th><th>Outbound</th><th>Baidu</th><th>Snapshot</th><th>Google</th><th>PR</th><th>HTTP</th>"
      "<th>Time</th><th>Note</th></tr></thead>\n";
  // A group without a partner in the result gets no section. The heading names the group's full
  // range, even when some of its entries are absent.
  for (const auto& [group, partners] : groups) {
    html += "<tbody class=\"group\" id=\"group-" + std::to_string(group) + "\">\n" + groupHead(group);
    for (const PartnerResult* partner : partners) html += rowHtml(*partner);
    html += "</tbody>\n";
  }
  return html + "</table>\n";
}

std::string summaryHtml(const AuditResult& result) {
  const AuditSummary summary = summarize(result);
  const auto item = [](const char* className, std::size_t count, const char* label) {
    return std::string("<li class=\"") + className + "\"><b>" + std::to_string(count) + "</b>" + label + "</li>";
  };
  return "<ul class=\"summary\" id=\"summary\">" + item("partners", summary.partners, "partners") +
         item("linking-back", summary.linkingBack, "linking back") + item("nofollow", summary.nofollow, "nofollow") +
         item("failed", summary.failed, "failed") + "</ul>\n";
}

std::string noticesHtml(const AuditResult& result) {
  std::string html;
  // text is inserted as HTML, so the failure text and the hosts are escaped before they get here.
  const auto notice = [&](const std::string& text) { html += "<p class=\"notice\">" + text + "</p>\n"; };
  if (result.homePageFailure) notice("The home page could not be fetched: " + escapeHtml(*result.homePageFailure));
  if (result.interrupted) {
    // After an interruption partners holds just the rows that were reached, hence its size is set
    // against the full partnerCount.
    notice("Interrupted: " + std::to_string(result.partners.size()) + " of " + std::to_string(result.partnerCount) +
           " partners were checked.");
  }
  if (!result.ignored.empty()) {
    std::string hosts;
    for (const PartnerLink& link : result.ignored) hosts += (hosts.empty() ? "" : ", ") + escapeHtml(link.host);
    notice("Not checked, as asked: " + hosts + ".");
  }
  return html;
}

}  // namespace

std::string auditToHtml(const AuditResult& result, const history::AuditChanges* changes) {
  // Escaped once for the title and the heading; escaping it again there would show the references
  // as text.
  const std::string domain = escapeHtml(result.domain);
  std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\" />\n<title>Friend links of " +
                     domain + "</title>\n<style>" + kStyle + kChangesStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>Friend links of " + domain + "</h1>\n";
  html += "<p class=\"muted\">" + std::to_string(result.partnerCount) + " partner links, checked by " +
          std::to_string(result.jobs) + " workers in " + durationCell(result.elapsed) + ".</p>\n";
  // A null pointer means that there is no comparison, and the page then starts with the summary.
  if (changes) html += changesHtml(*changes, result.domain);
  html += summaryHtml(result) + noticesHtml(result) + tableHtml(result);
  return html + "</body>\n</html>\n";
}

}  // namespace tevrak::audit::report
