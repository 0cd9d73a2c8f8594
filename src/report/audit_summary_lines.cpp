/*
 * Words an audit's summary in the report language: one line of counts, and one line of advice for
 * each verdict that needs attention and was given to some partner. Both public functions summarize
 * the audit anew and keep nothing between calls, so either can be used alone or in any order. The
 * advice takes its order from kVerdicts, its numbers from the summary, and its limits from the
 * rules stored in the audit itself.
 */
#include "report/audit_summary_lines.h"

#include "audit/partner_verdict.h"
#include "report/audit_cells.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::AuditSummary;
using audit::kVerdicts;
using audit::needsAttention;
using audit::summarize;
using audit::Verdict;
using audit::VerdictRules;

namespace {

// The count goes in twice: as a number it picks the singular or plural text, and as a string it
// fills %1. The farm and snapshot lines also quote their limit as %2 from the rules passed in, so
// the wording follows a changed limit.
std::string actionLine(Verdict verdict, std::size_t count, const VerdictRules& rules) {
  const std::string n = std::to_string(count);
  switch (verdict) {
    case Verdict::Failed:
      return fill(trn("%1 partner failed to answer: try again later, and drop it if it stays down",
                      "%1 partners failed to answer: try again later, and drop those that stay down", count),
                  {n});
    case Verdict::NoBackLink:
      return fill(trn("%1 partner does not link back: ask them or drop them",
                      "%1 partners do not link back: ask them or drop them", count),
                  {n});
    case Verdict::TextOnly:
      return fill(trn("%1 partner only writes your domain as text, with no link: ask for a link",
                      "%1 partners only write your domain as text, with no link: ask for a link", count),
                  {n});
    case Verdict::ScriptOnly:
      return fill(trn("%1 partner links back only by script, which spiders do not see: ask for a plain link",
                      "%1 partners link back only by script, which spiders do not see: ask for a plain link", count),
                  {n});
    case Verdict::Nofollow:
      return fill(trn("%1 partner marks the link back nofollow, sponsored or ugc: ask for a followed link",
                      "%1 partners mark the link back nofollow, sponsored or ugc: ask for a followed link", count),
                  {n});
    case Verdict::LinkFarm:
      return fill(
          trn("%1 partner gives out more than %2 links: a link there is worth little, consider dropping it",
              "%1 partners give out more than %2 links: a link there is worth little, consider dropping them", count),
          {n, std::to_string(rules.farmLimit)});
    case Verdict::StaleSnapshot:
      return fill(
          trn("%1 partner has a Baidu snapshot older than %2 days: a weak site, think twice before keeping it",
              "%1 partners have a Baidu snapshot older than %2 days: weak sites, think twice before keeping them",
              count),
          {n, std::to_string(rules.staleDays)});
    case Verdict::SearchRefused:
      return fill(trn("%1 partner could not be looked up in a search engine: raise --pace and audit again",
                      "%1 partners could not be looked up in a search engine: raise --pace and audit again", count),
                  {n});
    // Ok is listed without a default label, so a compiler that checks switches over enums can
    // point out a verdict added later without advice. It leads to the empty string below.
    case Verdict::Ok:
      break;
  }
  return "";
}

}  // namespace

std::string countsLine(const AuditResult& audit) {
  const AuditSummary summary = summarize(audit);
  // Only the total picks the plural form, so one partner without a link reads "1 partner, 0 with a
  // followed link back".
  std::string line =
      fill(trn("%1 partner, %2 with a followed link back (%3)", "%1 partners, %2 with a followed link back (%3)",
               summary.partners),
           {std::to_string(summary.partners), std::to_string(summary.linkingBack), durationCell(audit.elapsed)});
  // The first part counts the whole list even when the run stopped early; this note tells how far
  // it got, as in "; interrupted after 7 of 18".
  if (audit.interrupted) {
    line +=
        fill(tr("; interrupted after %1 of %2"), {std::to_string(summary.checked), std::to_string(summary.partners)});
  }
  return line;
}

std::vector<std::string> actionLines(const AuditResult& audit) {
  const AuditSummary summary = summarize(audit);
  std::vector<std::string> lines;
  // The order of kVerdicts is the order of the lines, and a verdict absent from it would get none.
  for (Verdict verdict : kVerdicts) {
    if (needsAttention(verdict) && summary.count(verdict) > 0) {
      lines.push_back(actionLine(verdict, summary.count(verdict), audit.rules));
    }
  }
  // An audit that checked nobody must not claim that all is fine, so with zero checked the list
  // stays empty.
  if (lines.empty() && summary.checked > 0) lines.push_back(tr("Every partner checked is fine: nothing to do."));
  return lines;
}

}  // namespace tevrak::report
