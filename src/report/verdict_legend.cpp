/*
 * Joins a translated heading, one line for each entry of audit::kVerdicts in that array's order,
 * and a closing note on the Snapshot column.
 */
#include "report/verdict_legend.h"

#include "audit/partner_verdict.h"
#include "report/audit_cells.h"
#include "report/report_language.h"

namespace tevrak::report {

std::string verdictLegend() {
  std::string text = std::string(tr("Verdicts, worst first (JSON and CSV give the name in brackets):")) + "\n";
  // Default rules, so the meanings describe the defaults and not one audit's own limits.
  const audit::VerdictRules rules;
  for (audit::Verdict verdict : audit::kVerdicts) {
    text += "  " + verdictLabel(verdict) + " (" + audit::verdictName(verdict) + "): " + verdictMeaning(verdict, rules) +
            "\n";
  }
  text += std::string("  ") + tr("In the Snapshot column, \"none\" means Baidu has no snapshot of the site.") + "\n";
  return text;
}

}  // namespace tevrak::report
