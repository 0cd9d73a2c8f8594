/*
 * Runs one audit from start to end. The calling thread fetches the partner list through a page of
 * its own, adds the home page's https links unless told not to, and sets ignored hosts aside. The
 * rest goes into a WorkQueue that a bounded pool of threads empties, each thread checking and
 * judging one partner at a time. Results land in slots in list order, so the report does not
 * depend on which worker finishes first. The list, queue and pacer live on runAudit's stack and
 * are shared by reference, so the threads must be joined before the results are read.
 */
#include "audit/audit_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "audit/https_partners.h"
#include "audit/partner_check.h"
#include "audit/partner_list.h"
#include "audit/partner_verdict.h"
#include "audit/status_pair_reading.h"
#include "automation/variant_coerce.h"
#include "host/page_runner.h"
#include "interface/friend_link_identity.h"

namespace tevrak::audit {

using host::Binding;
using host::CallOutcome;
using host::PageRunner;

using automation::AutomationError;
using automation::Variant;

namespace {

bool isIgnored(const std::string& host, const std::vector<std::string>& ignoredHosts) {
  std::string name = automation::toLowerAscii(host);
  name = name.substr(0, name.find(':'));
  for (const std::string& ignored : ignoredHosts) {
    const std::string wanted = automation::toLowerAscii(ignored);
    if (wanted.empty()) continue;
    if (name == wanted || name.ends_with("." + wanted)) return true;
  }
  return false;
}

PartnerList harvestPartners(PageRunner& page, const std::string& domain) {
  CallOutcome outcome = page.call("getLinks", {Variant(domain)});
  // Rethrown, because without a list there is nothing to audit; the two home page helpers below
  // turn their errors into a return value instead.
  if (outcome.error) throw *outcome.error;
  return readPartnerList(*outcome.value);
}

// The home page's text as the fetcher gives it, for the https links that
// getLinks leaves out; nullopt when it cannot be had.
std::optional<std::string> homePageText(PageRunner& page, const std::string& domain) {
  CallOutcome outcome = page.call("getHTML2", {Variant("http://" + domain), Variant("gb2312")});
  if (outcome.error) return std::nullopt;
  PageFetch fetch = readStatusPair(*outcome.value);
  if (fetch.outcome != FetchOutcome::Page) return std::nullopt;
  return std::move(fetch.pageText);
}

// Fetches the home page again to learn why no list came. A call error or a failed request gives
// its text; any other outcome, such as a 404 that carries a page, gives nullopt and counts as a
// page without links.
std::optional<std::string> homePageFailure(PageRunner& page, const std::string& domain) {
  CallOutcome outcome = page.call("getHTML2", {Variant("http://" + domain), Variant("gb2312")});
  if (outcome.error) return outcome.error->description();
  const PageFetch fetch = readStatusPair(*outcome.value);
  if (fetch.outcome == FetchOutcome::RequestFailed) return fetch.failure;
  return std::nullopt;
}

// The partners still to check and the results so far, shared by the
// workers.
class WorkQueue {
 public:
  // One empty slot per partner is made up front, so finish() can fill them in any order and a slot
  // still empty at the end means not reached.
  WorkQueue(const std::vector<PartnerLink>& partners, const AuditObserver& observer)
      : partners_(partners), results_(partners.size()), observer_(observer) {}

  // The next partner to check, or nullptr when none is left or a stop was
  // requested.
  const PartnerLink* take() {
    // Asked before an index is claimed, so a stop loses no partner, and without the mutex, so
    // several workers may be inside it at once.
    if (observer_.stopRequested && observer_.stopRequested()) return nullptr;
    // fetch_add gives each index to one worker. The counter runs past the end as the workers make
    // their last calls, so the bound is tested on the value returned.
    const std::size_t index = next_.fetch_add(1);
    return index < partners_.size() ? &partners_[index] : nullptr;
  }

  void finish(const PartnerLink& link, PartnerResult result) {
    // No report shows a partner's page; kept, every page checked would stay
    // in memory until the audit ends.
    result.fetch.pageText = std::string();
    // The slot comes from the element's address, so link must be the very object take() handed
    // out, not a copy. link.index cannot serve here: it numbers the whole list, and ignored
    // partners leave gaps.
    const std::size_t index = static_cast<std::size_t>(&link - partners_.data());
    const std::lock_guard lock(mutex_);
    results_[index] = std::move(result);
    ++done_;
    // Called with the mutex held, which keeps the calls one at a time and done rising by one; a
    // slow hook therefore holds up the other workers as they finish.
    if (observer_.partnerDone) observer_.partnerDone(*results_[index], done_, partners_.size());
  }

  // Callable on an rvalue only, since it empties the slots. It takes no lock, so the workers must
  // have ended.
  std::vector<PartnerResult> results() && {
    std::vector<PartnerResult> finished;
    for (auto& result : results_) {
      if (result) finished.push_back(std::move(*result));
    }
    return finished;
  }

 private:
  const std::vector<PartnerLink>& partners_;
  std::vector<std::optional<PartnerResult>> results_;
  const AuditObserver& observer_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::size_t done_ = 0;
};

// What every worker needs to check a partner.
struct CheckContext {
  const AuditRequest& request;
  // Fixed once per audit, so a run that crosses midnight judges its partners against one day.
  std::chrono::sys_days auditDay;
  QueryPacer& pacer;
};

PartnerResult checkOrMark(PageRunner& page, const CheckContext& context, const PartnerLink& link) {
  PartnerResult result;
  try {
    result = checkPartner(page, context.request.domain, link, &context.pacer, context.request.retry);
  } catch (const std::exception& error) {
    // One partner's trouble marks its own row; the audit goes on.
    result = uncheckedPartner(link, {"check", automation::code::kFail, error.what()});
  }
  // Reached after a failed check too, so a partner whose check threw is judged like the others.
  judgePartner(result, context.request.rules, context.auditDay);
  return result;
}

// Matches by link.index, because after a stop the positions in checked need not agree with those
// in partners.
std::vector<PartnerLink> notReachedOf(const std::vector<PartnerLink>& partners,
                                      const std::vector<PartnerResult>& checked) {
  std::vector<PartnerLink> notReached;
  for (const PartnerLink& link : partners) {
    const bool done = std::any_of(checked.begin(), checked.end(),
                                  [&](const PartnerResult& result) { return result.link.index == link.index; });
    if (!done) notReached.push_back(link);
  }
  return notReached;
}

// One worker: its own page and object, made and released on this thread.
void work(const host::WebApplication& application, const CheckContext& context, WorkQueue& queue) {
  // Empty when activation failed; the loop reads setupFailure in that case only.
  std::optional<PageRunner> page;
  std::optional<CallFailure> setupFailure;
  try {
    page.emplace(application, component::kProgId, Binding::Bound);
    page->page().requestSettings().longestTimeout = context.request.longestTimeout;
    page->page().requestSettings().watchRetryAfter = true;
  } catch (const AutomationError& error) {
    setupFailure = CallFailure{"OnStartPage", error.code(), error.description()};
  }
  while (const PartnerLink* link = queue.take()) {
    if (page) {
      queue.finish(*link, checkOrMark(*page, context, *link));
    } else {
      // A worker without a page still takes partners and records the failure against each, since a
      // partner without a result would make the audit count as interrupted.
      PartnerResult unchecked = uncheckedPartner(*link, *setupFailure);
      judgePartner(unchecked, context.request.rules, context.auditDay);
      queue.finish(*link, std::move(unchecked));
    }
  }
}

std::vector<PartnerLink> partnersToCheck(const PartnerList& list, const AuditRequest& request,
                                         std::vector<PartnerLink>& ignored) {
  std::vector<PartnerLink> partners;
  for (const PartnerLink& link : list.links) {
    (isIgnored(link.host, request.ignoredHosts) ? ignored : partners).push_back(link);
  }
  return partners;
}

}  // namespace

AuditResult runAudit(const host::WebApplication& application, const AuditRequest& request,
                     const AuditObserver& observer) {
  // The steady clock measures the run, because the system clock can be set forward or back
  // meanwhile.
  const auto start = std::chrono::steady_clock::now();
  AuditResult result;
  result.domain = request.domain;
  result.startedAt = std::chrono::system_clock::now();
  result.rules = request.rules;
  PartnerList list;
  {
    // Scoped so that this page is released on the calling thread before any worker starts.
    PageRunner page(application, component::kProgId, Binding::Bound);
    page.page().requestSettings().longestTimeout = request.longestTimeout;
    list = harvestPartners(page, request.domain);
    if (list.count < 0) result.homePageFailure = homePageFailure(page, request.domain);
    if (!request.httpOnly && !result.homePageFailure) {
      if (const auto text = homePageText(page, request.domain)) {
        // The count can be -1, so it is raised to 0 first: after 20 links the https ones start at
        // 21, after none at 1.
        const int first = std::max(list.count, 0) + 1;
        for (PartnerLink& link : httpsPartners(*text, request.domain, list.links, first)) {
          list.links.push_back(std::move(link));
        }
      }
    }
  }
  result.linkCount = list.count;
  result.groupCounter = list.groupCounter;
  // Must stay unchanged while the workers run: the queue hands out pointers into it.
  const std::vector<PartnerLink> partners = partnersToCheck(list, request, result.ignored);
  result.partnerCount = partners.size();
  result.jobs = std::clamp<unsigned>(request.jobs, 1, kMaxJobs);
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  };
  // Without a home page there is nothing to check, and nothing to start.
  if (result.homePageFailure) {
    result.elapsed = elapsed();
    return result;
  }
  if (observer.started) observer.started(partners.size());

  WorkQueue queue(partners, observer);
  QueryPacer pacer(request.pace);
  const CheckContext context{request, localDay(result.startedAt), pacer};
  {
    const std::size_t workerCount = std::min<std::size_t>(result.jobs, partners.size());
    // A jthread joins in its destructor, so the end of this block waits for every worker; reading
    // the results below relies on that.
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < workerCount; ++i) {
      workers.emplace_back([&] { work(application, context, queue); });
    }
  }
  result.partners = std::move(queue).results();
  // Only a stop leaves partners unchecked.
  result.interrupted = result.partners.size() < result.partnerCount;
  if (result.interrupted) result.notReached = notReachedOf(partners, result.partners);
  result.elapsed = elapsed();
  return result;
}

}  // namespace tevrak::audit
