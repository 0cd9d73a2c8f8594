#include "audit/audit_result.h"

namespace tevrak::audit {

PartnerVerdict verdictOf(const PartnerResult& partner) {
  if (partner.fetch.outcome != FetchOutcome::Page || partner.fetch.httpStatus != 200) return PartnerVerdict::Failed;
  if (!partner.backLink.value_or(false)) return PartnerVerdict::NoBackLink;
  if (partner.nofollow) return PartnerVerdict::Nofollow;
  if (!partner.backLinkAnchor) return PartnerVerdict::Unlinked;
  return PartnerVerdict::Ok;
}

const char* verdictName(PartnerVerdict verdict) {
  switch (verdict) {
    case PartnerVerdict::Ok: return "ok";
    case PartnerVerdict::Nofollow: return "nofollow";
    case PartnerVerdict::Unlinked: return "unlinked";
    case PartnerVerdict::NoBackLink: return "no-back-link";
    case PartnerVerdict::Failed: break;
  }
  return "failed";
}

AuditSummary summarize(const AuditResult& result) {
  AuditSummary summary;
  summary.partners = result.partnerCount;
  summary.checked = result.partners.size();
  for (const PartnerResult& partner : result.partners) {
    if (partner.backLink.value_or(false)) ++summary.linkingBack;
    if (partner.backLink.value_or(false) && partner.nofollow) ++summary.nofollow;
    if (verdictOf(partner) == PartnerVerdict::Failed) ++summary.failed;
  }
  return summary;
}

}  // namespace tevrak::audit
