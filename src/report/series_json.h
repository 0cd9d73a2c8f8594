// The charts' figures as JSON, for `tevrak history --json` and the
// server's API, so that users can draw charts of their own.
//
//   site:    {"last": 30, "stacks": ["failed", ..., "ok", "not-checked"],
//             "audits": [{"id", "started", "interrupted", "partners",
//                         "followedBack", "verdicts": {"ok": 12, ...}}]}
//   partner: {"points": [{"auditId", "started", "checked", "failed",
//                         "verdict", "baidu", "google", "outbound",
//                         "snapshotAgeDays"}]}
// A figure without an answer is null.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "history/audit_series.h"

namespace tevrak::report {

nlohmann::json siteSeriesToJson(const history::SiteSeries& series, std::size_t last);
nlohmann::json partnerSeriesToJson(const history::PartnerSeries& series);

}  // namespace tevrak::report
