/*
 * Tallies an audit's checked partners by verdict in one pass.
 */
#include "audit/audit_result.h"

namespace tevrak::audit {

AuditSummary summarize(const AuditResult& result) {
  AuditSummary summary;
  summary.partners = result.partnerCount;
  summary.checked = result.partners.size();
  for (const PartnerResult& partner : result.partners) {
    // The enumerator's value is the index, so kVerdicts must match the enum's length and order.
    ++summary.byVerdict[static_cast<std::size_t>(partner.verdict)];
    // A backLink left unset counts as no link.
    if (partner.verdict != Verdict::Failed && partner.backLink.value_or(false) && partner.backLinkAnchor &&
        !partner.nofollow && partner.robotsForbids.empty()) {
      ++summary.linkingBack;
    }
  }
  return summary;
}

}  // namespace tevrak::audit
