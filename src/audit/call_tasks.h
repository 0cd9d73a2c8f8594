// The audit's units of work: one call task is one partner page fetched (and
// judged for every site that links to it) or one search-service query for
// one host. A partner's row is assembled from its page task and its four
// metric tasks; tasks of one partner run side by side on different worker
// pages, and a page or host shared by several sites of a run is done once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_result.h"
#include "audit/beside_page.h"
#include "audit/partner_check.h"
#include "host/page_runner.h"

namespace tevrak::audit {

// The four metric methods, each asked once per host.
enum class MetricMethod { Baidu, Kz, Guge, Pr };
inline constexpr MetricMethod kMetricMethods[] = {MetricMethod::Baidu, MetricMethod::Kz, MetricMethod::Guge,
                                                  MetricMethod::Pr};

// "baidu", "kz", "guge", "pr": the component's method names.
const char* methodName(MetricMethod method) noexcept;
// The search service a method queries ("baidu" for baidu and kz, "google"
// for guge, "pr"): the unit of the pace and of the per-service bound.
const char* serviceOf(MetricMethod method) noexcept;
std::optional<MetricMethod> metricMethodNamed(std::string_view name) noexcept;

struct MetricTask {
  MetricMethod method = MetricMethod::Baidu;
  std::string host;
};

struct MetricAnswer {
  std::optional<std::string> value;    // the method's text
  std::optional<CallFailure> failure;  // when the call raised instead
  bool notRun = false;                 // a stop came before the task ran
};

// A host's four answers, in the order of kMetricMethods.
using MetricAnswers = std::array<MetricAnswer, std::size(kMetricMethods)>;

// The page of one partner address, for every site that links to it.
struct PageTask {
  PartnerLink link;                  // address, host and source; index and anchor of the first site
  std::vector<std::string> domains;  // the sites whose back link is judged on this page
  RetryPolicy retry;
};

// What one site learns from a partner page.
struct BackLinkJudgment {
  std::optional<bool> backLink;  // as in PartnerResult
  bool backLinkAnchor = false;
  std::optional<std::string> backLinkText;  // as in PartnerResult
  Mention mention = Mention::None;
  std::optional<std::string> nofollow;
  std::vector<CallFailure> failures;  // the verdict's own (an invalid domain pattern)
};

struct PageAnswer {
  PageFetch fetch;  // without its page text; with its failure code, redirects and X-Robots-Tag
  bool retried = false;
  std::optional<std::size_t> outboundLinks;
  std::vector<std::string> robotsForbids;
  std::vector<CallFailure> failures;        // the fetch's own
  std::vector<BackLinkJudgment> judgments;  // one per PageTask::domains, in order
  bool notRun = false;                      // a stop came before the task ran
};

// Each runs on the calling thread, which must own page; errors of the calls
// are folded into the answer, never thrown. A page task with a page beside
// (owned by the same caller, idle) fetches the partner's robots.txt there,
// at the same time as the page.
PageAnswer runPageTask(host::PageRunner& page, const PageTask& task, BesidePage* beside = nullptr);
MetricAnswer runMetricTask(host::PageRunner& page, const MetricTask& task);

// A partner's row for the site at domainIndex of its page task, from the
// answers; the verdict is left to judgePartner.
PartnerResult assemblePartner(const PartnerLink& link, const PageAnswer& page, std::size_t domainIndex,
                              const MetricAnswers& metrics);

}  // namespace tevrak::audit
