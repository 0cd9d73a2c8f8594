// The summary that every report shows above or below its rows: the counts,
// and what to do, one line per kind of finding. The one place that words
// them, so the terminal, the HTML page and any later report agree.
#pragma once

#include <string>
#include <vector>

#include "audit/audit_result.h"

namespace tevrak::report {

// "18 partners, 9 with a followed link back (1.64 s)", with a note when the
// audit was interrupted.
std::string countsLine(const audit::AuditResult& audit);

// One line per verdict that some partner got, worst first, saying what to
// do: "3 partners do not link back: ask them or drop them". A single line
// saying so when nothing needs attention.
std::vector<std::string> actionLines(const audit::AuditResult& audit);

}  // namespace tevrak::report
