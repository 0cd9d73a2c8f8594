// Reading the status pair that getHTML2 answers with, as a PageFetch:
//   (0, text)                                 status 200 and the page
//   (1, "HTTPstatus:NNN<br/><br/>" + text)    status NNN and its page
//   (1, description)                          no answer: the failure
//   Empty                                     a non-200 page that could not be decoded
#pragma once

#include "audit/audit_result.h"
#include "automation/variant.h"

namespace tevrak::audit {

// Any other value gives a failure that says so; this never throws.
// elapsed is left at 0 for the caller to fill in.
PageFetch readStatusPair(const automation::Variant& pair);

}  // namespace tevrak::audit
