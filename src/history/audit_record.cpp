/*
 * Finds partners by host, counts an audit's outcomes and carries the start of a failing run from
 * one audit to the next.
 */
#include "history/audit_record.h"

namespace tevrak::history {

// The index stores pointers into audit.partners, so the record must outlive it and its partner
// list must not change meanwhile.
PartnerIndex::PartnerIndex(const AuditRecord& audit) {
  byHost_.reserve(audit.partners.size());
  for (const PartnerRecord& partner : audit.partners) byHost_.emplace(partner.host, &partner);
}

const PartnerRecord* PartnerIndex::find(const std::string& host) const {
  const auto found = byHost_.find(host);
  return found == byHost_.end() ? nullptr : found->second;
}

AuditTally tallyOf(const AuditRecord& audit) {
  AuditTally tally;
  tally.partners = static_cast<std::int64_t>(audit.partners.size());
  for (const PartnerRecord& partner : audit.partners) {
    if (partner.followedLinkBack()) ++tally.linkingBack;
    if (partner.coverage == Coverage::Checked && partner.verdict == "nofollow") ++tally.nofollow;
    if (partner.failed()) ++tally.failed;
  }
  return tally;
}

void carryFailingSince(const AuditRecord* before, AuditRecord& current) {
  const std::optional<PartnerIndex> earlierPartners = before ? std::optional<PartnerIndex>(*before) : std::nullopt;
  for (PartnerRecord& partner : current.partners) {
    // Any earlier value is dropped first, so a partner that no longer fails ends up without one.
    partner.failingSince.reset();
    if (!partner.failed()) continue;
    const PartnerRecord* earlier = earlierPartners ? earlierPartners->find(partner.host) : nullptr;
    // The run continues only if the earlier record already has its start, so audits must be
    // processed oldest first. Otherwise the run begins at the current audit.
    if (earlier && earlier->failed() && earlier->failingSince) {
      partner.failingSince = earlier->failingSince;
    } else {
      partner.failingSince = current.started;
    }
  }
}

}  // namespace tevrak::history
