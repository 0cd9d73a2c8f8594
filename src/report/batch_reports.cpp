/*
 * Builds the three reports of a batch run, an HTML index, a terminal summary and a JSON document,
 * from one list of sites. Each builder first adds up the totals over the list and then walks it
 * again for the entry of each site, so the counts and the entries rest on the same data. A site
 * with a failure adds to the number of sites and of failures but not to the partner counts. The
 * audit pointer must be set for every site, failed ones too, since the domain and the kind of
 * failure are read through it.
 */
#include "report/batch_reports.h"

#include <cstddef>

#include "audit/partner_verdict.h"
#include "automation/html_escape.h"
#include "automation/visible_text.h"
#include "report/audit_cells.h"
#include "report/audit_report_json.h"
#include "report/display_width.h"
#include "report/home_page_words.h"
#include "report/report_language.h"

namespace tevrak::report {

using automation::escapeHtml;

using audit::AuditResult;
using audit::AuditSummary;
using audit::needsAttention;
using audit::PartnerResult;
using audit::summarize;

using Json = nlohmann::json;

namespace {

// Counts partners, not findings, by the same needsAttention test that picks the advice lines of a
// single audit.
std::size_t attentionOf(const AuditResult& audit) {
  std::size_t count = 0;
  for (const PartnerResult& partner : audit.partners) count += needsAttention(partner.verdict) ? 1 : 0;
  return count;
}

// The sites figure includes the failed ones, while partners and attention come only from sites
// without a failure.
struct Totals {
  std::size_t sites = 0, failedSites = 0, partners = 0, attention = 0;
};

Totals totalsOf(const std::vector<BatchSite>& sites) {
  Totals totals;
  for (const BatchSite& site : sites) {
    ++totals.sites;
    // The failure decides, not the audit's rows: whatever partners a failed site's audit holds
    // stay out of the sums.
    if (site.failure) {
      ++totals.failedSites;
      continue;
    }
    totals.partners += site.audit->partners.size();
    totals.attention += attentionOf(*site.audit);
  }
  return totals;
}

std::string totalsLine(const Totals& totals) {
  std::string line = fill(trn("%1 site", "%1 sites", totals.sites), {std::to_string(totals.sites)}) + ", " +
                     fill(trn("%1 partner", "%1 partners", totals.partners), {std::to_string(totals.partners)}) + ", " +
                     fill(tr("%1 need attention"), {std::to_string(totals.attention)});
  // The count of unreadable sites appears only when there are some, so a run without failures ends
  // at the attention figure.
  if (totals.failedSites > 0) {
    line += ", " + fill(trn("%1 site could not be read", "%1 sites could not be read", totals.failedSites),
                        {std::to_string(totals.failedSites)});
  }
  return line;
}

// A site's failure in a few words, as a partner's failure cell words it:
// "home page failed: HTTP 404", or getLinks' own error.
std::string failureWords(const BatchSite& site) {
  // Call this only for a site with a failure, because the text is dereferenced here unchecked. A
  // home page failure takes precedence over that text and is worded from its cause.
  if (!site.audit->homePageFailure) return *site.failure;
  return fill(tr("home page failed: %1"), {homePageCauseLabel(*site.audit->homePageFailure)});
}

std::string siteLine(const BatchSite& site) {
  // The order matters: a failed site has no counts worth showing, and a site for which
  // noPartnersLine has a text shows that instead of "0 of 0 need attention".
  if (site.failure) return failureWords(site);
  if (const auto none = noPartnersLine(*site.audit)) return *none;
  const AuditSummary summary = summarize(*site.audit);
  return fill(tr("%1 of %2 need attention, %3 with a followed link back"),
              {std::to_string(attentionOf(*site.audit)), std::to_string(summary.partners),
               std::to_string(summary.linkingBack)});
}

// The class names number, failed, warn and frame are written out again in batchIndexHtml, so
// rename them in both places. The frame lets a wide table scroll sideways on a narrow screen
// without moving the page.
constexpr const char* kIndexStyle = R"css(
body { font-family: "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; }
table { border-collapse: collapse; font-size: .95em; }
th, td { border: 1px solid #ddd; padding: .3em .6em; text-align: left; }
th { background: #f6f8fa; }
td.number { text-align: right; }
tr.failed { background: #fde7e9; }
tr.warn { background: #fff8e1; }
.frame { overflow-x: auto; max-width: 100%; }
@media (max-width: 700px) { body { margin: .8em; } td, th { padding: .25em .35em; } }
)css";

}  // namespace

// Works byte by byte and keeps only ASCII letters, digits, dots and hyphens. "a.example:8080"
// becomes "a.example_8080.html", and a letter that takes two bytes in UTF-8 becomes two
// underscores.
std::string reportFileName(const std::string& domain) {
  std::string name;
  for (char c : domain) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    name += safe ? c : '_';
  }
  // A leading dot would make a hidden file on Unix-like systems, so ".example" becomes
  // "site.example.html"; an empty domain becomes "site.html".
  if (name.empty() || name.front() == '.') name.insert(0, "site");
  return name + ".html";
}

std::string batchIndexHtml(const std::vector<BatchSite>& sites) {
  const Totals totals = totalsOf(sites);
  // The page shows one time for the whole run, that of the first site's audit. An empty list
  // leaves the paragraph blank.
  std::string when = sites.empty() || !sites.front().audit ? "" : auditTimeCell(*sites.front().audit);
  std::string page = std::string("<!DOCTYPE html>\n<html lang=\"") +
                     (currentLanguage() == ReportLanguage::Chinese ? "zh-CN" : "en") +
                     "\">\n<head>\n<meta charset=\"utf-8\" />\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>" +
                     escapeHtml(tr("Friend-link audits")) + "</title>\n<style>" + kIndexStyle +
                     "</style>\n</head>\n<body>\n<h1>" + escapeHtml(tr("Friend-link audits")) + "</h1>\n<p>" +
                     escapeHtml(when) + "</p>\n<p>" + escapeHtml(totalsLine(totals)) + "</p>\n";
  page += "<div class=\"frame\"><table>\n<thead><tr><th>" + escapeHtml(tr("Site")) + "</th><th>" +
          escapeHtml(tr("Partners")) + "</th><th>" + escapeHtml(tr("Need attention")) + "</th><th>" +
          escapeHtml(tr("Followed links back")) + "</th></tr></thead>\n<tbody>\n";
  for (const BatchSite& site : sites) {
    const std::string& domain = site.audit->domain;
    // The name is finished markup from here on, so the rows below insert it without escaping it
    // again. The link is the bare file name, which works only while the index lies in the same
    // folder as the reports.
    const std::string name = site.reportFile.empty()
                                 ? escapeHtml(domain)
                                 : "<a href=\"" + escapeHtml(site.reportFile) + "\">" + escapeHtml(domain) + "</a>";
    // A failed site has no numbers, so its reason spans the three number columns, as colspan 3
    // says. Adding a column to the head means raising it.
    if (site.failure) {
      page += "<tr class=\"failed\"><td>" + name + "</td><td colspan=\"3\">" +
              escapeHtml(automation::visibleText(failureWords(site))) + "</td></tr>\n";
      continue;
    }
    const std::size_t attention = attentionOf(*site.audit);
    page += std::string("<tr") + (attention > 0 ? " class=\"warn\"" : "") + "><td>" + name +
            "</td><td class=\"number\">" + std::to_string(site.audit->partners.size()) + "</td><td class=\"number\">" +
            std::to_string(attention) + "</td><td class=\"number\">" +
            std::to_string(summarize(*site.audit).linkingBack) + "</td></tr>\n";
  }
  page += "</tbody>\n</table></div>\n</body>\n</html>\n";
  return page;
}

std::string batchSummaryText(const std::vector<BatchSite>& sites) {
  std::string text = totalsLine(totalsOf(sites)) + "\n";
  for (const BatchSite& site : sites) {
    // The domain and the line pass through terminalSafe separately; the indent, the colon and the
    // line break are added outside it and so stay as written.
    text += "  " + terminalSafe(site.audit->domain) + ": " + terminalSafe(siteLine(site)) + "\n";
  }
  return text;
}

Json batchToJson(const std::vector<BatchSite>& sites) {
  const Totals totals = totalsOf(sites);
  Json list = Json::array();
  for (const BatchSite& site : sites) {
    // Only a failure that is not a home page failure is cut down to domain and error. A site whose
    // home page failed still gets its full audit document, although the summary counts it under
    // failedSites.
    if (site.failure && !site.audit->homePageFailure) {
      // Each inner pair begins with a string, which makes nlohmann build an object here and not an
      // array of arrays.
      list.push_back({{"domain", site.audit->domain}, {"error", *site.failure}});
    } else {
      list.push_back(auditToJson(*site.audit, site.changes));
    }
  }
  return {{"sites", std::move(list)},
          {"summary",
           {{"sites", totals.sites},
            {"failedSites", totals.failedSites},
            {"partners", totals.partners},
            {"needingAttention", totals.attention}}}};
}

}  // namespace tevrak::report
