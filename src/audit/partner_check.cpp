/*
 * Runs one partner's check in sequence on the caller's page: the page task with its retry policy
 * first, then one metric task per method, and assemblePartner joins the answers into one result.
 * Beside it stand the rule for how long to wait before a repeated fetch and the result for a
 * partner that could not be checked.
 */
#include "audit/partner_check.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#include "audit/call_tasks.h"
#include "audit/http_date.h"

namespace tevrak::audit {

using host::PageRunner;

PartnerResult checkPartner(PageRunner& page, const std::string& domain, const PartnerLink& link, QueryPacer* pacer,
                           const RetryPolicy& retry) {
  const PageAnswer pageAnswer = runPageTask(page, PageTask{link, {domain}, retry});
  MetricAnswers metrics;
  for (std::size_t i = 0; i < std::size(kMetricMethods); ++i) {
    // The turn is taken per service, right before its query; without a pacer the queries follow
    // one another directly.
    if (pacer) pacer->waitTurn(serviceOf(kMetricMethods[i]));
    metrics[i] = runMetricTask(page, MetricTask{kMetricMethods[i], link.host});
  }
  return assemblePartner(link, pageAnswer, 0, metrics);
}

std::chrono::milliseconds retryPause(const PageFetch& fetch, std::string_view retryAfter,
                                     std::chrono::milliseconds pause, std::chrono::system_clock::time_point now) {
  using std::chrono::milliseconds;
  if (fetch.outcome != FetchOutcome::Page || (fetch.httpStatus != 429 && fetch.httpStatus != 503)) return pause;
  while (!retryAfter.empty() && (retryAfter.front() == ' ' || retryAfter.front() == '\t')) retryAfter.remove_prefix(1);
  while (!retryAfter.empty() && (retryAfter.back() == ' ' || retryAfter.back() == '\t')) retryAfter.remove_suffix(1);
  if (const auto date = parseHttpDate(retryAfter)) {
    // Rounded up, so that the fetch comes no earlier than the date.
    const milliseconds until = std::chrono::ceil<milliseconds>(*date - now);
    // With now at 23:59:00.250, a date of 23:59:04 gives 3750 ms; a date gone by is negative and
    // becomes 0.
    return std::clamp<milliseconds>(until, milliseconds(0), kLongestRetryAfter);
  }
  long long seconds = 0;
  const auto [end, error] = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), seconds);
  // Digits too many for a long long still ask for a long wait, so they get the cap; a negative
  // number falls through to pause.
  if (error == std::errc::result_out_of_range && end != retryAfter.data() && retryAfter.front() != '-') {
    return kLongestRetryAfter;
  }
  // The number must fill the whole text: "3 seconds" stops after the 3 and gives pause.
  if (error != std::errc() || end != retryAfter.data() + retryAfter.size() || seconds < 0) return pause;
  return std::min<milliseconds>(std::chrono::seconds(seconds), kLongestRetryAfter);
}

PartnerResult uncheckedPartner(const PartnerLink& link, CallFailure failure) {
  PartnerResult result;
  result.link = link;
  result.fetch.outcome = FetchOutcome::RequestFailed;
  result.fetch.failure = failure.description;
  // Moved last, since the description is copied from it above.
  result.failures.push_back(std::move(failure));
  return result;
}

}  // namespace tevrak::audit
