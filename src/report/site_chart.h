// The site's chart: one stacked bar per audit, the partners by verdict
// (worst on top), the dates along the axis, and the followed links back as
// a line over the bars. Each bar carries its figures as data attributes
// (data-audit, data-date, data-partners, data-followed and one per stack,
// data-ok="12"), and a title that says them in words.
#pragma once

#include <string>

#include "history/audit_series.h"
#include "report/chart_words.h"

namespace tevrak::report {

// idPrefix tells the chart's patterns from those of another chart on the
// same page.
std::string siteChartSvg(const history::SiteSeries& series, const ChartWords& words,
                         const std::string& idPrefix = "site");

}  // namespace tevrak::report
