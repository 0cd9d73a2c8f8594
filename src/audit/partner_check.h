// checkPartner: everything the audit learns about one partner, through the
// component on the caller's page: one fetch of the partner page with
// getHTML2 (timed), wl's back-link verdict on that text, the link markup
// (nofollow, outbound links), and baidu, kz, guge and pr for the host.
#pragma once

#include <string>

#include "audit/audit_result.h"
#include "audit/query_pacer.h"
#include "host/page_runner.h"

namespace tevrak::audit {

// Runs on the calling thread, which must be the one that created page.
// Automation errors of the calls are recorded in the result, never thrown;
// every call is bounded by the component's own time-outs.
// pacer, when given, spaces the four search-service queries.
PartnerResult checkPartner(host::PageRunner& page, const std::string& domain, const PartnerLink& link,
                           QueryPacer* pacer = nullptr);

// A partner whose check could not run at all (the page object could not be
// created, or the check itself threw): marked failed with that reason.
PartnerResult uncheckedPartner(const PartnerLink& link, CallFailure failure);

}  // namespace tevrak::audit
