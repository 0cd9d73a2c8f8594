// runAudit: the audit of every friend link of a site, through the
// component as the pages of one web application would call it: getLinks
// for the partner list, then each partner's page and its four search
// queries as call tasks on worker pages, each with its own friendLink
// object (created, used and released on its thread, as the component's
// apartment threading requires), all sharing the one application store.
// runAudits (audit_run.h) does the same for many sites in one run.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"
#include "audit/partner_check.h"
#include "host/web_application.h"

namespace tevrak::audit {

// The page fetches wait on the network, not on the processor, so the
// default far exceeds the core count of small machines; the search
// services have bounds of their own (serviceJobs), so more page workers do
// not hammer a search engine.
inline constexpr unsigned kDefaultJobs = 64;
inline constexpr unsigned kMaxJobs = 256;
inline constexpr unsigned kDefaultServiceJobs = 16;

struct AuditRequest {
  std::string domain;
  unsigned jobs = kDefaultJobs;  // page fetches in flight, 1 to kMaxJobs
  unsigned serviceJobs = kDefaultServiceJobs;  // queries in flight to each search service
  // Partners whose host is one of these, or a subdomain of one, are not
  // checked (ASCII case ignored).
  std::vector<std::string> ignoredHosts;
  // The shortest time between two queries to one search service (Baidu
  // for baidu and kz, Google for guge, the PR-code service for pr), over
  // all workers together; zero sends them as fast as the workers go.
  std::chrono::milliseconds pace{0};
  VerdictRules rules;
  RetryPolicy retry;
  // The longest phase time-out of every fetch, the others scaled with it;
  // nullopt for the methods' own.
  std::optional<std::chrono::milliseconds> longestTimeout;
  // getLinks' list alone, without the home page's https:// links.
  bool httpOnly = false;
};

// Hooks for a live display. Each may be empty. partnerDone and started are
// called one at a time (never concurrently), partnerDone from the worker
// that gave the partner's last answer; stopRequested from any worker.
struct AuditObserver {
  std::function<void(std::size_t total)> started;
  std::function<void(const PartnerResult& partner, std::size_t done, std::size_t total)> partnerDone;
  // Polled before each call task: when it answers true, workers take no
  // new task, finish the ones they hold, and the result is marked
  // interrupted; partners whose calls did not all run are not reported.
  std::function<bool()> stopRequested;
};

// Throws the AutomationError of activation or of getLinks itself; a failure
// of one partner only marks its own row. The home page is also fetched
// for its status: one that gives no page (homePageFailure) has no partners.
AuditResult runAudit(const host::WebApplication& application, const AuditRequest& request,
                     const AuditObserver& observer = {});

}  // namespace tevrak::audit
