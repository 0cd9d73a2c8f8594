// The changes since the last audit in the report language, for the reports
// a person reads: the line above the terminal table and its change column,
// and the section that leads the HTML page; under an EnglishScope, the
// English texts of the JSON report and the web hook. English is the
// catalogue's identity: these words exist once.
// Host names stay as they came from the web: each output escapes them.
#pragma once

#include <cstddef>
#include <string>

#include "audit/audit_result.h"
#include "history/audit_changes.h"

namespace tevrak::report {

// One change as a clause: "guqin.example lost the link back",
// "taoci.example newly failed". A partner that failed in both audits has
// not changed, and has no clause.
std::string changeSentenceText(const history::PartnerChange& change);

// "3 changes since 2026-12-11", "no changes since 2026-12-11", or "the
// first audit of DOMAIN in the history".
std::string changeHeadlineText(const history::AuditChanges& changes, const std::string& domain);

// The headline, then at most limit changes, then "and N more":
// "3 changes since 2026-12-11: A; B; and 1 more".
std::string changeSummaryText(const history::AuditChanges& changes, const std::string& domain, std::size_t limit);

// A change's name as a label: "lost", in Chinese "失去反链".
const char* changeLabel(history::ChangeKind kind);

// A partner's changes as labels ("lost, nofollow"); empty for none, so for
// a partner that failed in both audits too: that is no change.
std::string changeLabels(const history::AuditChanges& changes, const audit::PartnerLink& link);

}  // namespace tevrak::report
