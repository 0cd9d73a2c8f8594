#include "audit/partner_check.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#include "audit/back_link_verdict.h"
#include "audit/http_date.h"
#include "audit/page_links.h"
#include "audit/partner_verdict.h"
#include "audit/robots_rules.h"
#include "audit/status_pair_reading.h"
#include "automation/variant_coerce.h"

namespace tevrak::audit {

using host::CallOutcome;
using host::PageRunner;

using automation::Variant;

namespace {

CallFailure failureOf(std::string method, const automation::AutomationError& error) {
  return {std::move(method), error.code(), error.description()};
}

// getHTML2 with the hint that the link methods use, so the partner's text
// is decoded as wl's own fetch decodes it.
PageFetch fetchPage(PageRunner& page, const PartnerLink& link, PartnerResult& result, const std::string& userAgent) {
  const auto start = std::chrono::steady_clock::now();
  // Only this fetch: the search queries keep the component's own name.
  page.page().requestSettings().userAgent = userAgent;
  CallOutcome outcome = page.call("getHTML2", {Variant(link.address), Variant("gb2312")});
  page.page().requestSettings().userAgent.clear();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  PageFetch fetch;
  if (outcome.error) {
    // Raised only after a 200 answer whose body the decoder refused.
    result.failures.push_back(failureOf("getHTML2", *outcome.error));
    fetch.outcome = FetchOutcome::Undecodable;
    fetch.httpStatus = 200;
    fetch.failure = outcome.error->description();
  } else {
    fetch = readStatusPair(*outcome.value);
  }
  fetch.elapsed = elapsed;
  return fetch;
}

// The text wl would test: the page, or "错误" after a failed request.
// Null when wl's own fetch would raise (a page that cannot be decoded). The
// page is not copied: it may be tens of megabytes.
const std::string* textForVerdict(const PageFetch& fetch) {
  static const std::string failedFetchText(kFailedFetchText);
  switch (fetch.outcome) {
    case FetchOutcome::Page: return &fetch.pageText;
    case FetchOutcome::RequestFailed: return &failedFetchText;
    case FetchOutcome::Undecodable: break;
  }
  return nullptr;
}

void judgeBackLink(const std::string& domain, PartnerResult& result) {
  const std::string* text = textForVerdict(result.fetch);
  if (!text) return;
  try {
    result.backLink = backLinkVerdict(domain, *text);
  } catch (const automation::AutomationError& error) {
    result.failures.push_back(failureOf("RegExp.Test", error));
  }
}

void readMarkup(const std::string& domain, PartnerResult& result) {
  if (result.fetch.outcome != FetchOutcome::Page) return;
  const PageLinks links = scanPageLinks(result.fetch.pageText);
  const BackLinkMarkup markup = readBackLinkMarkup(links, domain);
  result.backLinkAnchor = markup.anchorFound;
  result.nofollow = markup.nofollow;
  result.outboundLinks = countOutboundLinks(links, result.link.host);
}

// The partner's robots.txt, read once, for a page that was fetched: which
// of the two crawlers it keeps from the page. A robots.txt that cannot be
// had forbids nothing.
void readRobots(PageRunner& page, PartnerResult& result) {
  if (result.fetch.outcome != FetchOutcome::Page || result.fetch.httpStatus != 200) return;
  const bool https = result.link.source == LinkSource::Https;
  const std::string address = (https ? "https://" : "http://") + result.link.host + "/robots.txt";
  CallOutcome outcome = page.call("getHTML2", {Variant(address), Variant("utf-8")});
  if (outcome.error) return;
  const PageFetch robots = readStatusPair(*outcome.value);
  if (robots.outcome != FetchOutcome::Page || robots.httpStatus != 200) return;
  const RobotsRules rules = RobotsRules::parse(robots.pageText);
  const std::string path = pathOfAddress(result.link.address);
  for (const char* crawler : {"Baiduspider", "Googlebot"}) {
    if (!rules.allows(crawler, path)) result.robotsForbids.push_back(crawler);
  }
}

std::optional<std::string> askMetric(PageRunner& page, const char* method, const char* service,
                                     const std::string& host, PartnerResult& result, QueryPacer* pacer) {
  if (pacer) pacer->waitTurn(service);
  // The second argument carries no meaning; pages pass anything.
  CallOutcome outcome = page.call(method, {Variant(host), Variant()});
  if (outcome.error) {
    result.failures.push_back(failureOf(method, *outcome.error));
    return std::nullopt;
  }
  try {
    return automation::toText(*outcome.value);
  } catch (const automation::AutomationError& error) {
    result.failures.push_back(failureOf(method, error));
    return std::nullopt;
  }
}

}  // namespace

PartnerResult checkPartner(PageRunner& page, const std::string& domain, const PartnerLink& link,
                           QueryPacer* pacer, const RetryPolicy& retry) {
  PartnerResult result;
  result.link = link;
  result.fetch = fetchPage(page, link, result, retry.userAgent);
  for (unsigned attempt = 0; attempt < retry.retries && isRetryable(result.fetch); ++attempt) {
    std::this_thread::sleep_for(retryPause(result.fetch, page.page().requestSettings().lastRetryAfter, retry.pause));
    result.fetch = fetchPage(page, link, result, retry.userAgent);
    result.retried = true;
  }
  judgeBackLink(domain, result);
  readMarkup(domain, result);
  readRobots(page, result);
  result.baidu = askMetric(page, "baidu", "baidu", link.host, result, pacer);
  result.kz = askMetric(page, "kz", "baidu", link.host, result, pacer);
  result.guge = askMetric(page, "guge", "google", link.host, result, pacer);
  result.pr = askMetric(page, "pr", "pr", link.host, result, pacer);
  return result;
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
    return std::clamp<milliseconds>(until, milliseconds(0), kLongestRetryAfter);
  }
  long long seconds = 0;
  const auto [end, error] = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), seconds);
  if (error == std::errc::result_out_of_range && end != retryAfter.data() && retryAfter.front() != '-') {
    return kLongestRetryAfter;
  }
  if (error != std::errc() || end != retryAfter.data() + retryAfter.size() || seconds < 0) return pause;
  return std::min<milliseconds>(std::chrono::seconds(seconds), kLongestRetryAfter);
}

PartnerResult uncheckedPartner(const PartnerLink& link, CallFailure failure) {
  PartnerResult result;
  result.link = link;
  result.fetch.outcome = FetchOutcome::RequestFailed;
  result.fetch.failure = failure.description;
  result.failures.push_back(std::move(failure));
  return result;
}

}  // namespace tevrak::audit
