#include "audit/audit_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include "audit/back_link_verdict.h"
#include "audit/home_page.h"
#include "audit/https_partners.h"
#include "audit/local_task_runner.h"
#include "audit/partner_list.h"
#include "audit/partner_verdict.h"
#include "automation/error_info.h"
#include "automation/mutex.h"
#include "automation/variant_coerce.h"
#include "host/page_runner.h"
#include "interface/friend_link_identity.h"
#include "links/link_harvest.h"

namespace tevrak::audit {

using host::Binding;
using host::CallOutcome;
using host::PageRunner;

using automation::AutomationError;
using automation::Variant;

namespace {

constexpr std::size_t kMetricCount = std::size(kMetricMethods);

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
  if (outcome.error) throw *outcome.error;
  return readPartnerList(*outcome.value);
}

// getLinks' harvest of a text in hand, its errors as getLinks raises them.
PartnerList harvestText(std::string_view text, const std::string& domain) {
  try {
    return readPartnerList(links::harvestLinks(text, domain));
  } catch (...) {
    throw automation::errorFromCurrentException();
  }
}

struct HomePage {
  PageFetch fetch;
  PartnerList list;
};

// The home page, fetched once with getHTML2: its status, its text or why
// there is none. getLinks answers a failed fetch with an empty list, so
// this fetch is what tells a dead site from a page without links. Its list
// is harvested from the same text, which is the one getLinks' own fetch
// (getHTML) reads from a 200 answer, as "错误" is after a failed request.
// For any other answer (another status, a body the decoder refused) the two
// fetchers' texts differ, so getLinks makes its own fetch, for its own list
// or error; only a 2xx home page of those has partners to check.
HomePage readHomePage(PageRunner& page, const std::string& domain) {
  CallOutcome outcome = page.call("getHTML2", {Variant("http://" + domain), Variant("gb2312")});
  std::optional<std::string> callError;
  if (outcome.error) callError = outcome.error->description();
  HomePage home{homePageFetch(outcome.value ? &*outcome.value : nullptr, callError), {}};
  if (!callError && home.fetch.outcome == FetchOutcome::Page && home.fetch.httpStatus == 200) {
    home.list = harvestText(home.fetch.pageText, domain);
  } else if (!callError && home.fetch.outcome == FetchOutcome::RequestFailed) {
    home.list = harvestText(kFailedFetchText, domain);
  } else {
    home.list = harvestPartners(page, domain);
  }
  return home;
}

// A site's home page read: its partners to check, or why there are none.
// The harvest is the home page's harvest only when the home page gave a
// page; a 404 page's links are not the site's partners.
std::vector<PartnerLink> harvestSite(PageRunner& page, const AuditRequest& settings, AuditResult& result) {
  HomePage homePage = readHomePage(page, result.domain);
  PartnerList& list = homePage.list;
  const PageFetch& home = homePage.fetch;
  result.homePageFailure = homePageFailureOf(home);
  if (result.homePageFailure) list = PartnerList{};
  if (!settings.httpOnly && !result.homePageFailure) {
    const int first = std::max(list.count, 0) + 1;
    for (PartnerLink& link : httpsPartners(home.pageText, result.domain, list.links, first)) {
      list.links.push_back(std::move(link));
    }
  }
  result.linkCount = list.count;
  result.groupCounter = list.groupCounter;
  std::vector<PartnerLink> partners;
  for (PartnerLink& link : list.links) {
    (isIgnored(link.host, settings.ignoredHosts) ? result.ignored : partners).push_back(std::move(link));
  }
  result.partnerCount = partners.size();
  return partners;
}

void preparePage(PageRunner& page, const AuditRequest& settings) {
  page.page().requestSettings().longestTimeout = settings.longestTimeout;
  page.page().requestSettings().maxBodyBytes = settings.maxPageBytes;
  page.page().requestSettings().watchAnswers = true;
}

// Every site's home page, read on up to jobs pages side by side; each
// site's partners to check in toCheck.
void harvestAll(const host::WebApplication& application, const AuditRequest& settings, unsigned jobs,
                std::vector<SiteAudit>& sites, std::vector<std::vector<PartnerLink>>& toCheck) {
  toCheck.resize(sites.size());
  std::atomic<std::size_t> next{0};
  const auto harvestSome = [&] {
    std::optional<PageRunner> page;
    for (std::size_t index = next++; index < sites.size(); index = next++) {
      SiteAudit& site = sites[index];
      try {
        if (!page) {
          page.emplace(application, component::kProgId, Binding::Bound);
          preparePage(*page, settings);
        }
        toCheck[index] = harvestSite(*page, settings, site.audit);
      } catch (const AutomationError& error) {
        site.error = error;
      }
    }
  };
  const std::size_t workers = std::min<std::size_t>(std::max(1u, jobs), sites.size());
  if (workers <= 1) {
    harvestSome();
    return;
  }
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(harvestSome);
}

// Where a row's answers come from, and how many are still to come.
struct RowState {
  std::size_t site = 0;
  std::size_t partner = 0;  // in the site's list of partners to check
  std::size_t pageTask = 0;
  std::size_t domainIndex = 0;  // the site's place in the page task's domains
  std::size_t hostIndex = 0;
  unsigned missing = 1 + kMetricCount;
  bool notRun = false;
};

// The tasks of a run and the rows waiting on them.
class RunAssembly {
 public:
  RunAssembly(std::vector<SiteAudit>& sites, std::vector<std::vector<PartnerLink>> toCheck,
              const AuditRequest& settings, const RunObserver& observer)
      : sites_(sites), toCheck_(std::move(toCheck)), settings_(settings), observer_(observer) {
    results_.resize(sites_.size());
    for (std::size_t s = 0; s < sites_.size(); ++s) {
      if (sites_[s].error || sites_[s].audit.homePageFailure) continue;
      results_[s].resize(toCheck_[s].size());
      for (std::size_t p = 0; p < toCheck_[s].size(); ++p) addRow(s, p);
    }
    progress_.calls = pageTasks_.size() + hosts_.size() * kMetricCount;
  }

  RunProgress progress() const {
    const automation::MutexLock lock(mutex_);
    return progress_;
  }

  void submitAll(TaskRunner& runner) {
    // In the order rows were added, so that the first rows finish first.
    for (const Step& step : steps_) {
      if (step.page) {
        runner.submit(pageTasks_[step.index],
                      [this, index = step.index](PageAnswer answer) { pageAnswered(index, std::move(answer)); });
      } else {
        for (std::size_t m = 0; m < kMetricCount; ++m) {
          runner.submit(
              MetricTask{kMetricMethods[m], hosts_[step.index]},
              [this, index = step.index, m](MetricAnswer answer) { metricAnswered(index, m, std::move(answer)); });
        }
      }
    }
  }

  // Moves the finished rows into each site's result, in page order; the
  // partners left without one were not reached.
  void close() {
    const automation::MutexLock lock(mutex_);
    for (std::size_t s = 0; s < sites_.size(); ++s) {
      AuditResult& audit = sites_[s].audit;
      for (std::size_t p = 0; p < results_[s].size(); ++p) {
        if (results_[s][p]) {
          audit.partners.push_back(std::move(*results_[s][p]));
        } else {
          audit.notReached.push_back(std::move(toCheck_[s][p]));
        }
      }
      audit.interrupted = !audit.notReached.empty();
    }
  }

 private:
  struct Step {
    bool page;
    std::size_t index;
  };

  // The constructor calls it, before any task is submitted; the analysis
  // does not check constructors.
  void addRow(std::size_t s, std::size_t p) REQUIRES(mutex_) {
    const AuditResult& audit = sites_[s].audit;
    const PartnerLink& link = toCheck_[s][p];
    RowState row{s, p};
    const auto [pageFound, newPage] = pageIndex_.emplace(link.address, pageTasks_.size());
    if (newPage) {
      pageTasks_.push_back(PageTask{link, {}, settings_.retry});
      pageUsers_.emplace_back();
      pageAnswers_.emplace_back();
      steps_.push_back({true, pageFound->second});
    }
    row.pageTask = pageFound->second;
    PageTask& task = pageTasks_[row.pageTask];
    const auto known = std::find(task.domains.begin(), task.domains.end(), audit.domain);
    row.domainIndex = static_cast<std::size_t>(known - task.domains.begin());
    if (known == task.domains.end()) task.domains.push_back(audit.domain);

    const auto [hostFound, newHost] = hostIndex_.emplace(link.host, hosts_.size());
    if (newHost) {
      hosts_.push_back(link.host);
      hostUsers_.emplace_back();
      hostAnswers_.emplace_back();
      steps_.push_back({false, hostFound->second});
    }
    row.hostIndex = hostFound->second;
    const std::size_t id = allRows_.size();
    allRows_.push_back(row);
    pageUsers_[row.pageTask].push_back(id);
    hostUsers_[row.hostIndex].push_back(id);
    ++progress_.partners;
  }

  void pageAnswered(std::size_t index, PageAnswer answer) {
    const automation::MutexLock lock(mutex_);
    ++progress_.callsDone;
    callDone();
    pageAnswers_[index] = std::move(answer);
    const PageAnswer& page = *pageAnswers_[index];
    for (std::size_t id : pageUsers_[index]) {
      const RowState& row = allRows_[id];
      if (!page.notRun && observer_.pageJudged && row.domainIndex < page.judgments.size()) {
        observer_.pageJudged(row.site, toCheck_[row.site][row.partner], page.judgments[row.domainIndex]);
      }
      arrived(id, page.notRun);
    }
  }

  void metricAnswered(std::size_t index, std::size_t m, MetricAnswer answer) {
    const automation::MutexLock lock(mutex_);
    ++progress_.callsDone;
    callDone();
    hostAnswers_[index][m] = std::move(answer);
    for (std::size_t id : hostUsers_[index]) arrived(id, hostAnswers_[index][m].notRun);
  }

  void callDone() REQUIRES(mutex_) {
    if (observer_.callDone) observer_.callDone(progress_);
  }

  void arrived(std::size_t id, bool notRun) REQUIRES(mutex_) {
    RowState& row = allRows_[id];
    row.notRun = row.notRun || notRun;
    if (--row.missing > 0 || row.notRun) return;
    const AuditResult& audit = sites_[row.site].audit;
    const PartnerLink& link = toCheck_[row.site][row.partner];
    PartnerResult result =
        assemblePartner(link, *pageAnswers_[row.pageTask], row.domainIndex, hostAnswers_[row.hostIndex]);
    judgePartner(result, settings_.rules, localDay(audit.startedAt));
    ++progress_.partnersDone;
    auto& slot = results_[row.site][row.partner];
    slot = std::move(result);
    if (observer_.partnerDone) observer_.partnerDone(row.site, *slot, progress_);
  }

  std::vector<SiteAudit>& sites_;
  std::vector<std::vector<PartnerLink>> toCheck_;  // per site
  const AuditRequest& settings_;
  const RunObserver& observer_;

  std::vector<PageTask> pageTasks_;
  std::map<std::string, std::size_t> pageIndex_;
  std::vector<std::vector<std::size_t>> pageUsers_;
  std::vector<std::optional<PageAnswer>> pageAnswers_ GUARDED_BY(mutex_);

  std::vector<std::string> hosts_;
  std::map<std::string, std::size_t> hostIndex_;
  std::vector<std::vector<std::size_t>> hostUsers_;
  std::vector<MetricAnswers> hostAnswers_ GUARDED_BY(mutex_);

  std::vector<Step> steps_;
  std::vector<RowState> allRows_ GUARDED_BY(mutex_);
  // per site, per partner to check
  std::vector<std::vector<std::optional<PartnerResult>>> results_ GUARDED_BY(mutex_);

  mutable automation::Mutex mutex_;
  RunProgress progress_ GUARDED_BY(mutex_);
};

}  // namespace

std::vector<SiteAudit> runAudits(const host::WebApplication& application, const RunRequest& request,
                                 const RunObserver& observer, TaskRunner* runner) {
  const auto start = std::chrono::steady_clock::now();
  const AuditRequest& settings = request.settings;
  const unsigned jobs = std::clamp<unsigned>(settings.jobs, 1, kMaxJobs);
  std::vector<SiteAudit> sites;
  const auto startedAt = std::chrono::system_clock::now();
  for (const std::string& domain : distinctDomains(request.domains)) {
    SiteAudit site;
    site.audit.domain = domain;
    site.audit.startedAt = startedAt;
    site.audit.rules = settings.rules;
    site.audit.jobs = jobs;
    sites.push_back(std::move(site));
  }
  std::vector<std::vector<PartnerLink>> toCheck;
  harvestAll(application, settings, jobs, sites, toCheck);

  RunAssembly assembly(sites, std::move(toCheck), settings, observer);
  const bool anyToCheck = std::any_of(sites.begin(), sites.end(),
                                      [](const SiteAudit& site) { return !site.error && !site.audit.homePageFailure; });
  if (anyToCheck) {
    if (observer.started) observer.started(assembly.progress());
    std::optional<LocalTaskRunner> local;
    if (!runner) {
      local.emplace(application, LocalBounds{jobs, std::max(1u, settings.serviceJobs), settings.pace},
                    [&settings](PageRunner& page) { preparePage(page, settings); });
      runner = &*local;
    }
    assembly.submitAll(*runner);
    static const std::function<bool()> never;
    runner->finish(observer.stopRequested ? observer.stopRequested : never);
  }
  assembly.close();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  for (SiteAudit& site : sites) site.audit.elapsed = elapsed;
  return sites;
}

std::vector<std::string> distinctDomains(const std::vector<std::string>& domains) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const std::string& domain : domains) {
    if (seen.insert(automation::toLowerAscii(domain)).second) kept.push_back(domain);
  }
  return kept;
}

unsigned fetchesWithin(std::size_t memoryMiB, std::size_t maxPageMiB) noexcept {
  const std::size_t perFetch = std::max<std::size_t>(1, 2 * maxPageMiB);
  return static_cast<unsigned>(std::clamp<std::size_t>(memoryMiB / perFetch, 1, kMaxJobs));
}

}  // namespace tevrak::audit
