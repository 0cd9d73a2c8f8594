#include "audit/call_tasks.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "audit/back_link_verdict.h"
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

// What the page's request object noted of the answer that getHTML2 had
// (host::RequestSettings::watchAnswers): the send's error code, the way
// there when it was redirected, the X-Robots-Tag header.
void noteAnswer(const host::RequestSettings& settings, PageFetch& fetch) {
  if (fetch.outcome == FetchOutcome::RequestFailed && settings.lastSendFailure != automation::code::kOk) {
    fetch.failureCode = settings.lastSendFailure;
  }
  if (settings.lastTrail.size() > 1) {
    for (const host::AnswerHop& hop : settings.lastTrail) fetch.redirects.push_back({hop.status, hop.address});
  }
  fetch.robotsTag = settings.lastRobotsTag;
}

// getHTML2 with the hint that the link methods use, so the partner's text
// is decoded as wl's own fetch decodes it.
PageFetch fetchPage(PageRunner& page, const PartnerLink& link, std::vector<CallFailure>& failures,
                    const std::string& userAgent) {
  const auto start = std::chrono::steady_clock::now();
  // Only this fetch: the search queries keep the component's own name.
  page.page().requestSettings().userAgent = userAgent;
  CallOutcome outcome = page.call("getHTML2", {Variant(link.address), Variant("gb2312")});
  page.page().requestSettings().userAgent.clear();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  PageFetch fetch;
  if (outcome.error) {
    // Raised only after a 200 answer whose body the decoder refused.
    failures.push_back(failureOf("getHTML2", *outcome.error));
    fetch.outcome = FetchOutcome::Undecodable;
    fetch.httpStatus = 200;
    fetch.failure = outcome.error->description();
    fetch.failureCode = outcome.error->code();
  } else {
    fetch = readStatusPair(*outcome.value);
  }
  fetch.elapsed = elapsed;
  noteAnswer(page.page().requestSettings(), fetch);
  return fetch;
}

// The text wl would test: the page, or "错误" after a failed request.
// Null when wl's own fetch would raise (a page that cannot be decoded). The
// page is not copied: it may be tens of megabytes.
const std::string* textForVerdict(const PageFetch& fetch) {
  static const std::string failedFetchText(kFailedFetchText);
  switch (fetch.outcome) {
    case FetchOutcome::Page:
      return &fetch.pageText;
    case FetchOutcome::RequestFailed:
      return &failedFetchText;
    case FetchOutcome::Undecodable:
      break;
  }
  return nullptr;
}

BackLinkJudgment judgeFor(const std::string& domain, const PageFetch& fetch, const PageLinks* links) {
  BackLinkJudgment judgment;
  if (const std::string* text = textForVerdict(fetch)) {
    try {
      judgment.backLink = backLinkVerdict(domain, *text);
    } catch (const automation::AutomationError& error) {
      judgment.failures.push_back(failureOf("RegExp.Test", error));
    }
  }
  if (links) {
    const BackLinkMarkup markup = readBackLinkMarkup(*links, domain);
    judgment.backLinkAnchor = markup.anchorFound;
    if (markup.anchorFound) judgment.backLinkText = markup.anchorText;
    judgment.nofollow = markup.nofollow;
    if (markup.anchorFound && !markup.nofollow && robotsTagForbidsFollowing(fetch.robotsTag)) {
      judgment.nofollow = "X-Robots-Tag";
    }
    if (!markup.anchorFound && judgment.backLink.value_or(false)) {
      judgment.mention = scriptsHold(*links, fetch.pageText, domain) ? Mention::Script : Mention::Text;
    }
  }
  return judgment;
}

// The partner's robots.txt, as getHTML2 gives it; nullopt when the call
// raised.
std::optional<PageFetch> fetchRobots(PageRunner& page, const PartnerLink& link) {
  const bool https = link.source == LinkSource::Https;
  const std::string address = (https ? "https://" : "http://") + link.host + "/robots.txt";
  CallOutcome outcome = page.call("getHTML2", {Variant(address), Variant("utf-8")});
  if (outcome.error) return std::nullopt;
  return readStatusPair(*outcome.value);
}

bool gavePage(const PageFetch& fetch) { return fetch.outcome == FetchOutcome::Page && fetch.httpStatus == 200; }

// Which of the two crawlers the robots.txt keeps from the partner page. A
// robots.txt that cannot be had forbids nothing.
std::vector<std::string> robotsForbids(const std::optional<PageFetch>& robots, const PartnerLink& link) {
  std::vector<std::string> forbids;
  if (!robots || !gavePage(*robots)) return forbids;
  const RobotsRules rules = RobotsRules::parse(robots->pageText);
  const std::string path = pathOfAddress(link.address);
  for (const char* crawler : {"Baiduspider", "Googlebot"}) {
    if (!rules.allows(crawler, path)) forbids.push_back(crawler);
  }
  return forbids;
}

// A partner's robots.txt, read once for a page that was fetched. With a
// page beside, it is fetched there as soon as the task begins, at the same
// time as the page, and its answer is used only if the page came (a fetch
// beside that is not needed is cut short); else it is fetched on the
// task's own page, after the page and only if it came. The fetch beside
// writes into this object, so the destructor waits for it.
class RobotsRead {
 public:
  RobotsRead(BesidePage* beside, const PartnerLink& link) : link_(link) {
    if (beside && beside->start([this](PageRunner& page) { robots_ = fetchRobots(page, link_); })) beside_ = beside;
  }
  ~RobotsRead() {
    // Only a task that is ending by an error of its own gets here with the
    // fetch beside still to wait for; that error is the one that travels.
    if (!beside_) return;
    beside_->cutShort();
    static_cast<void>(beside_->awaitEnd());
  }
  RobotsRead(const RobotsRead&) = delete;
  RobotsRead& operator=(const RobotsRead&) = delete;

  std::vector<std::string> forbidsFor(PageRunner& page, const PageFetch& fetch) {
    const bool fetchedBeside = beside_ != nullptr;
    if (fetchedBeside) {
      BesidePage& beside = *std::exchange(beside_, nullptr);
      if (!gavePage(fetch)) beside.cutShort();
      if (const std::exception_ptr error = beside.awaitEnd()) std::rethrow_exception(error);
    }
    if (!gavePage(fetch)) return {};
    if (!fetchedBeside) robots_ = fetchRobots(page, link_);
    return robotsForbids(robots_, link_);
  }

 private:
  const PartnerLink& link_;
  BesidePage* beside_ = nullptr;  // while its fetch is to be waited for
  std::optional<PageFetch> robots_;
};

}  // namespace

const char* methodName(MetricMethod method) noexcept {
  switch (method) {
    case MetricMethod::Baidu:
      return "baidu";
    case MetricMethod::Kz:
      return "kz";
    case MetricMethod::Guge:
      return "guge";
    case MetricMethod::Pr:
      return "pr";
  }
  return "baidu";
}

const char* serviceOf(MetricMethod method) noexcept {
  switch (method) {
    case MetricMethod::Baidu:
    case MetricMethod::Kz:
      return "baidu";
    case MetricMethod::Guge:
      return "google";
    case MetricMethod::Pr:
      return "pr";
  }
  return "baidu";
}

std::optional<MetricMethod> metricMethodNamed(std::string_view name) noexcept {
  for (MetricMethod method : kMetricMethods) {
    if (name == methodName(method)) return method;
  }
  return std::nullopt;
}

namespace {

// The pause before a retry, cut short when the page's requests are
// cancelled (the retry would fail at once).
void pauseBeforeRetry(PageRunner& page, std::chrono::milliseconds pause) {
  const auto& cancelled = page.page().requestSettings().cancelled;
  const auto until = std::chrono::steady_clock::now() + pause;
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    if (cancelled && *cancelled) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
}

}  // namespace

PageAnswer runPageTask(PageRunner& page, const PageTask& task, BesidePage* beside) {
  PageAnswer answer;
  RobotsRead robots(beside, task.link);
  PageFetch fetch = fetchPage(page, task.link, answer.failures, task.retry.userAgent);
  for (unsigned attempt = 0; attempt < task.retry.retries && isRetryable(fetch); ++attempt) {
    pauseBeforeRetry(page, retryPause(fetch, page.page().requestSettings().lastRetryAfter, task.retry.pause));
    fetch = fetchPage(page, task.link, answer.failures, task.retry.userAgent);
    answer.retried = true;
  }
  std::optional<PageLinks> links;
  if (fetch.outcome == FetchOutcome::Page) {
    links = scanPageLinks(fetch.pageText);
    answer.outboundLinks = countOutboundLinks(*links, task.link.host);
  }
  for (const std::string& domain : task.domains) {
    answer.judgments.push_back(judgeFor(domain, fetch, links ? &*links : nullptr));
  }
  answer.robotsForbids = robots.forbidsFor(page, fetch);
  // No report shows a partner's page, and it may be tens of megabytes:
  // only what was learnt from it travels on.
  fetch.pageText = std::string();
  answer.fetch = std::move(fetch);
  return answer;
}

MetricAnswer runMetricTask(PageRunner& page, const MetricTask& task) {
  MetricAnswer answer;
  const char* method = methodName(task.method);
  // The second argument carries no meaning; pages pass anything.
  CallOutcome outcome = page.call(method, {Variant(task.host), Variant()});
  if (outcome.error) {
    answer.failure = failureOf(method, *outcome.error);
    return answer;
  }
  try {
    answer.value = automation::toText(*outcome.value);
  } catch (const automation::AutomationError& error) {
    answer.failure = failureOf(method, error);
  }
  return answer;
}

PartnerResult assemblePartner(const PartnerLink& link, const PageAnswer& page, std::size_t domainIndex,
                              const MetricAnswers& metrics) {
  PartnerResult result;
  result.link = link;
  result.fetch = page.fetch;
  result.retried = page.retried;
  result.outboundLinks = page.outboundLinks;
  result.robotsForbids = page.robotsForbids;
  result.failures = page.failures;
  if (domainIndex < page.judgments.size()) {
    const BackLinkJudgment& judgment = page.judgments[domainIndex];
    result.backLink = judgment.backLink;
    result.backLinkAnchor = judgment.backLinkAnchor;
    result.backLinkText = judgment.backLinkText;
    result.mention = judgment.mention;
    result.nofollow = judgment.nofollow;
    result.failures.insert(result.failures.end(), judgment.failures.begin(), judgment.failures.end());
  }
  std::optional<std::string>* slots[] = {&result.baidu, &result.kz, &result.guge, &result.pr};
  for (std::size_t i = 0; i < std::size(kMetricMethods); ++i) {
    *slots[i] = metrics[i].value;
    if (metrics[i].failure) result.failures.push_back(*metrics[i].failure);
  }
  return result;
}

}  // namespace tevrak::audit
