// The short texts by which every audit report shows a partner's findings,
// so that the terminal table, the CSV file and the HTML page say the same.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "audit/audit_result.h"

namespace tevrak::audit::report {

// "yes", "no", or "?" when there is no verdict.
std::string backLinkCell(const PartnerResult& partner);
// The nofollow mark, "follow" for a followed back-link anchor, else "-".
std::string relCell(const PartnerResult& partner);
// The count, or "-" without a page.
std::string outboundCell(const PartnerResult& partner);
// The method's answer, or "error" when it raised one.
std::string metricCell(const std::optional<std::string>& answer);
// The HTTP status, or "-" when none is known.
std::string statusCell(const PartnerResult& partner);
// "420 ms" below a second, else "2.31 s".
std::string durationCell(std::chrono::milliseconds duration);
// What went wrong or is odd, in one line: the fetch failure, an unlinked
// mention, the errors of the calls; empty for a row without remarks.
std::string noteOf(const PartnerResult& partner);

// The address that the badge frame of pr shows (its src attribute, with
// the frame's quote references undone); nullopt for "E" or another text.
std::optional<std::string> badgeAddress(const std::string& badgeFrame);

}  // namespace tevrak::audit::report
