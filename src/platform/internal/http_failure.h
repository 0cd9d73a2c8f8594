// The AutomationError for a transfer that libcurl reports as failed.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "automation/automation_error.h"

namespace tevrak::platform::internal {

// `detail` is libcurl's own text for the failure (its error buffer).
// Time-outs are not handled here: HttpDeadlines knows which phase ran out.
automation::AutomationError transferFailure(CURLcode result, const std::string& detail);
// A header over libcurl's limit, which libcurl reports as CURLE_OUT_OF_MEMORY.
automation::AutomationError headerTooLarge();

// The body grew past TEVRAK_MAX_BODY.
automation::AutomationError bodyTooLarge(std::uint64_t limit);

}  // namespace tevrak::platform::internal
