#include "history/audit_record.h"

namespace tevrak::history {

const PartnerRecord* AuditRecord::findPartner(const std::string& host) const {
  for (const PartnerRecord& partner : partners) {
    if (partner.host == host) return &partner;
  }
  return nullptr;
}

AuditTally tallyOf(const AuditRecord& audit) {
  AuditTally tally;
  tally.partners = static_cast<std::int64_t>(audit.partners.size());
  for (const PartnerRecord& partner : audit.partners) {
    if (partner.linksBack()) ++tally.linkingBack;
    if (partner.linksBack() && partner.nofollow) ++tally.nofollow;
    if (partner.failed()) ++tally.failed;
  }
  return tally;
}

void carryFailingSince(const AuditRecord* before, AuditRecord& current) {
  for (PartnerRecord& partner : current.partners) {
    partner.failingSince.reset();
    if (!partner.failed()) continue;
    const PartnerRecord* earlier = before ? before->findPartner(partner.host) : nullptr;
    if (earlier && earlier->failed() && earlier->failingSince) {
      partner.failingSince = earlier->failingSince;
    } else {
      partner.failingSince = current.started;
    }
  }
}

}  // namespace tevrak::history
