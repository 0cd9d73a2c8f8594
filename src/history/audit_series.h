// The figures that the charts draw, read from the history as plain data: a
// site's partners by verdict and its followed links back in each audit, and
// one partner's search counts, outbound links, snapshot age and failures in
// each audit that listed it. `tevrak history --json` gives them as they are,
// so that users can draw their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"
#include "history/audit_record.h"

namespace tevrak::history {

// The stacks of a site's bar: the verdicts worst first (audit::kVerdicts),
// then the partners that the audit did not check (ignored, or not reached).
inline constexpr std::size_t kSeriesStacks = std::size(audit::kVerdicts) + 1;
// The JSON name of stack i: a verdict's name, or "not-checked".
const char* stackName(std::size_t stack);

// How many of a site's latest audits a chart shows unless told otherwise.
inline constexpr std::size_t kChartedAudits = 30;

struct SiteMoment {
  std::int64_t auditId = 0;
  Milliseconds started = 0;
  bool interrupted = false;
  std::int64_t partners = 0;
  std::array<std::int64_t, kSeriesStacks> stacks{};  // partners by stack
  std::int64_t followedBack = 0;                     // checked, linking back with a followed anchor
};

struct SiteSeries {
  std::string domain;
  std::vector<SiteMoment> audits;  // oldest first
};

// One partner in one audit that listed it.
struct PartnerPoint {
  std::int64_t auditId = 0;
  Milliseconds started = 0;
  bool checked = false;
  bool failed = false;
  std::string verdict;  // empty when not checked
  // Counts that the search engines gave; nullopt for a refusal or failure.
  std::optional<std::int64_t> baidu, google;
  std::optional<std::int64_t> outbound;
  // Days between Baidu's latest snapshot and the audit's own day.
  std::optional<std::int64_t> snapshotAgeDays;
};

struct PartnerSeries {
  std::string domain;
  std::string host;
  std::vector<PartnerPoint> points;  // oldest first
};

// A search engine's count as a number: digits, with thousands separators
// allowed; nullopt for anything else ("M", "E", a refusal).
std::optional<std::int64_t> countOf(const std::optional<std::string>& answer);

// The partner as one point of its series.
PartnerPoint pointOf(std::int64_t auditId, Milliseconds started, const PartnerRecord& partner);

}  // namespace tevrak::history
