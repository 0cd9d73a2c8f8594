// runAudits: the audits of one or many sites in one run, through the
// component as the pages of one web application would call it, each call
// task on a worker page with its own friendLink object (created, used and
// released on its thread, as the component's apartment threading
// requires), all sharing the one application store. Each site's home
// page is harvested (getLinks, then the https links beside its list); then
// every partner page and every search query becomes a call task on one
// TaskRunner for the whole run. A partner address that several sites link
// to is fetched once and judged for each of them; a partner host is asked
// about in the search engines once per run. A partner's row is complete
// when its page and its four queries are answered.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_request.h"
#include "audit/audit_result.h"
#include "audit/task_runner.h"
#include "automation/automation_error.h"
#include "host/web_application.h"

namespace tevrak::audit {

struct RunRequest {
  std::vector<std::string> domains;  // in order; a repeated domain is audited once
  AuditRequest settings;             // the same for every site; its domain is not used
};

struct RunProgress {
  std::size_t calls = 0, callsDone = 0;
  std::size_t partners = 0, partnersDone = 0;
};

struct SiteAudit {
  AuditResult audit;
  // Activation or getLinks itself failed for this site: nothing was checked.
  std::optional<automation::AutomationError> error;
};

// Hooks for a live display, each may be empty; all but stopRequested are
// called one at a time. partnerDone gets the site's index in the run's
// list of sites.
struct RunObserver {
  std::function<void(const RunProgress&)> started;
  std::function<void(const RunProgress&)> callDone;
  // A partner's back-link verdict for one site, known as soon as its page
  // is, while its search queries may still be on their way.
  std::function<void(std::size_t site, const PartnerLink&, const BackLinkJudgment&)> pageJudged;
  std::function<void(std::size_t site, const PartnerResult&, const RunProgress&)> partnerDone;
  std::function<bool()> stopRequested;
};

// runner: where the tasks run; nullptr for this machine's worker pages
// (settings.jobs for page fetches, settings.serviceJobs per search service,
// settings.pace between two queries to one service).
std::vector<SiteAudit> runAudits(const host::WebApplication& application, const RunRequest& request,
                                 const RunObserver& observer = {}, TaskRunner* runner = nullptr);

// The domains in order, each once (ASCII case ignored): the sites of a run,
// as the results of runAudits list them.
std::vector<std::string> distinctDomains(const std::vector<std::string>& domains);

// How many fetches may be in flight within memoryMiB, when each may hold a
// page of maxPageMiB twice (its body and its decoded text); at least one.
unsigned fetchesWithin(std::size_t memoryMiB, std::size_t maxPageMiB) noexcept;

}  // namespace tevrak::audit
