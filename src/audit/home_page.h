// Whether a site's home page gave a page: read from the home page's own
// fetch (its status pair), beside getLinks' harvest, which answers a failed
// fetch with an empty list and so cannot tell a dead site from a page
// without links. Only a home page that gave a page has partners to check.
#pragma once

#include <optional>
#include <string>

#include "audit/audit_result.h"
#include "automation/variant.h"

namespace tevrak::audit {

// The fetch of a home page as getHTML2 gave it (status, text or failure).
// The call's own error (raised after a 200 answer whose body the decoder
// refused) comes as callError.
PageFetch homePageFetch(const automation::Variant* statusPair, const std::optional<std::string>& callError);

// Nullopt when the fetch gave a page: a status from 200 to 299 and a body
// that is more than white space.
std::optional<HomePageFailure> homePageFailureOf(const PageFetch& fetch);

// The stable English names of the JSON report: "no-answer", "http-status",
// "empty", "undecodable", "redirect-loop".
const char* homePageFaultName(HomePageFault fault);

}  // namespace tevrak::audit
