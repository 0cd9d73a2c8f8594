// Sparklines: a series as one line of block characters (▁▂▃▄▅▆▇█) for a
// terminal, and a partner's figures as one such line each, for `tevrak
// history --partner` on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/audit_series.h"
#include "report/chart_words.h"

namespace tevrak::report {

// Each value as a block from the lowest to the highest of them ("▄" for
// all when they are equal); a missing value as "·".
std::string sparkline(const std::vector<std::optional<std::int64_t>>& values);

// One line per figure: its label, the sparkline of the last `width`
// points, and the latest value; then the failed audits ("×", else "·").
// Terminal-safe: nothing from the web is in it.
std::string partnerSparklines(const history::PartnerSeries& series, const ChartWords& words, std::size_t width = 60);

}  // namespace tevrak::report
