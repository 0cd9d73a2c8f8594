/*
 * Turns the history series into JSON, one record per audit in the series' own order, with times as
 * text and missing figures as null.
 */
#include "report/series_json.h"

#include "report/report_dates.h"

namespace tevrak::report {

namespace {

using Json = nlohmann::json;

// Keeps a measured zero apart from a missing answer: 0 is written as 0, an empty optional as null.
Json optionalJson(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

// last is only echoed in the result; the series is not cut to it here.
Json siteSeriesToJson(const history::SiteSeries& series, std::size_t last) {
  Json stacks = Json::array();
  for (std::size_t stack = 0; stack < history::kSeriesStacks; ++stack) stacks.push_back(history::stackName(stack));
  Json audits = Json::array();
  for (const history::SiteMoment& moment : series.audits) {
    Json verdicts = Json::object();
    for (std::size_t stack = 0; stack < history::kSeriesStacks; ++stack) {
      // Every stack gets a key, zeros included. The object sorts its keys by name, so the stacks
      // array is what tells a reader their order.
      verdicts[history::stackName(stack)] = moment.stacks[stack];
    }
    audits.push_back({{"id", moment.auditId},
                      {"started", report::isoTimeOf(moment.started)},
                      {"interrupted", moment.interrupted},
                      {"partners", moment.partners},
                      {"followedBack", moment.followedBack},
                      {"verdicts", std::move(verdicts)}});
  }
  return {{"last", last}, {"stacks", std::move(stacks)}, {"audits", std::move(audits)}};
}

Json partnerSeriesToJson(const history::PartnerSeries& series) {
  Json points = Json::array();
  for (const history::PartnerPoint& point : series.points) {
    // checked alone decides about the verdict: an unchecked point gives null, whatever the member
    // holds.
    points.push_back({{"auditId", point.auditId},
                      {"started", report::isoTimeOf(point.started)},
                      {"checked", point.checked},
                      {"failed", point.failed},
                      {"verdict", point.checked ? Json(point.verdict) : Json(nullptr)},
                      {"baidu", optionalJson(point.baidu)},
                      {"google", optionalJson(point.google)},
                      {"outbound", optionalJson(point.outbound)},
                      {"snapshotAgeDays", optionalJson(point.snapshotAgeDays)}});
  }
  return {{"points", std::move(points)}};
}

}  // namespace tevrak::report
