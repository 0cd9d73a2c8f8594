// A partner's chart: its Baidu and Google counts, its outbound links and
// the age of its Baidu snapshot, one panel each over the audits that
// listed it, and under them a row that marks each audit in which it
// failed (a band runs up through the panels too). Each point carries
// data-audit and data-value; each failed audit's mark, data-audit and
// data-date. A gap in a line is an audit with no answer.
#pragma once

#include <string>

#include "history/audit_series.h"
#include "report/chart_words.h"

namespace tevrak::report {

std::string partnerChartSvg(const history::PartnerSeries& series, const ChartWords& words,
                            const std::string& idPrefix = "partner");

}  // namespace tevrak::report
