// checkPartner: everything the audit learns about one partner, through the
// component on the caller's page: one fetch of the partner page with
// getHTML2 (timed), wl's back-link verdict on that text, the link markup
// (nofollow, outbound links), and baidu, kz, guge and pr for the host.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "audit/audit_result.h"
#include "audit/query_pacer.h"
#include "host/page_runner.h"

namespace tevrak::audit {

// How a check treats a fetch that failed in a way that may pass: a reset
// connection, a connect phase that ran out of time, a 429 or 503 answer.
struct RetryPolicy {
  unsigned retries = 1;  // further fetches after the first
  // Before each of them; a 429 or 503 answer's Retry-After (seconds, or
  // the date to come back) takes its place, up to kLongestRetryAfter.
  std::chrono::milliseconds pause{1000};
  // The User-Agent of the partner fetch in place of the component's; empty
  // for the component's own.
  std::string userAgent;
};

inline constexpr std::chrono::seconds kLongestRetryAfter{10};

// The pause before fetching again, for a 429 or 503 answer whose
// Retry-After holds seconds or an HTTP date (http_date.h): those seconds,
// or the time from now until that date, 0 for a date gone by, and at most
// kLongestRetryAfter. For other answers, and a Retry-After that is neither,
// pause.
std::chrono::milliseconds retryPause(const PageFetch& fetch, std::string_view retryAfter,
                                     std::chrono::milliseconds pause,
                                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Runs on the calling thread, which must be the one that created page.
// Automation errors of the calls are recorded in the result, never thrown;
// every call is bounded by the component's own time-outs.
// pacer, when given, spaces the four search-service queries. The verdict
// is not given here (judgePartner does it).
PartnerResult checkPartner(host::PageRunner& page, const std::string& domain, const PartnerLink& link,
                           QueryPacer* pacer = nullptr, const RetryPolicy& retry = {});

// A partner whose check could not run at all (the page object could not be
// created, or the check itself threw): marked failed with that reason.
PartnerResult uncheckedPartner(const PartnerLink& link, CallFailure failure);

}  // namespace tevrak::audit
