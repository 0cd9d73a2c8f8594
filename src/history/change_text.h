// The words in which every report tells the changes since the last audit,
// so that the terminal, the CSV file, the HTML page and `tevrak diff` say
// the same. The texts hold host names from the web as they are: each
// output escapes them its own way.
#pragma once

#include <string>
#include <vector>

#include "history/audit_changes.h"

namespace tevrak::history {

// "2026-12-11", in local time.
std::string dateOf(Milliseconds time);
// "2026-12-11 14:03", in local time.
std::string dateTimeOf(Milliseconds time);

// "2026-12-11T06:03:00Z", in UTC: the form of times in JSON.
std::string isoTimeOf(Milliseconds time);

// One change as a clause: "guqin.example lost the link back",
// "taoci.example newly failed". A partner that failed in both audits has
// not changed, and has no clause.
std::string changeSentence(const PartnerChange& change);

// A partner's changes in a table cell: "lost", "nofollow, baidu"; empty
// when there are none.
std::string changeCell(const std::vector<const PartnerChange*>& changes);

// "3 changes since 2026-12-11", "no changes since 2026-12-11", or "the
// first audit of DOMAIN in the history".
std::string changeHeadline(const AuditChanges& changes, const std::string& domain);

// The line above a report: "3 changes since 2026-12-11: A; B; C",
// "no changes since 2026-12-11", or "the first audit of DOMAIN in the
// history" when there is nothing to compare with. At most limit changes
// are told, then "and N more".
std::string changeSummary(const AuditChanges& changes, const std::string& domain,
                          std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace tevrak::history
