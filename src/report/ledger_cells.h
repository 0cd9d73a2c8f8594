// The short texts by which every report shows a partner against the
// exchange ledger: the finding's label, the agreed and found anchor texts,
// the agreement's age and what to do about each finding.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"

namespace tevrak::report {

// "we dropped", "anchor changed", "off agreed page", "not in ledger".
std::string ledgerFindingLabel(audit::LedgerFinding finding);
// What the finding means, for the legend.
std::string ledgerFindingMeaning(audit::LedgerFinding finding);
// The partner's findings, comma-separated; "as agreed" for an agreement
// without one.
std::string ledgerCell(const audit::PartnerResult& partner);
// The text of the partner's link back, decoded as a reader sees it;
// "(image)" for an anchor without text, "-" without a link back.
std::string foundAnchorCell(const audit::PartnerResult& partner);
// The agreed text of their link to us; "-" when none was agreed.
std::string agreedAnchorCell(const audit::Agreement& agreement);
// Whole days from the agreement's date to the audit's; nullopt without a
// date. A date after the audit's counts as 0.
std::optional<int> agreementAgeDays(const audit::Agreement& agreement, std::chrono::sys_days auditDay);
// "412 d", "-" without a date.
std::string agreementAgeCell(const audit::Agreement& agreement, std::chrono::sys_days auditDay);
// What to do about a finding, with the contact where the ledger has one.
std::string ledgerAdvice(audit::LedgerFinding finding, const audit::Agreement* agreement,
                         const audit::PartnerResult* partner, const std::string& host);

// A skipped row as the reports word it: "line 25 skipped: the date
// 2025-02-30 is not a date (write 2026-03-05)".
std::string ledgerRowErrorText(const audit::LedgerRowError& error);

// How many of the audit's partners have the finding (the dropped ones for
// WeDropped).
std::size_t ledgerFindingCount(const audit::AuditResult& audit, audit::LedgerFinding finding);

// The lines a report shows under its rows for the ledger: what it held,
// each row it skipped with its line, then what to do, one line per
// finding: "anchor changed: ask guqin.example to restore ...". Empty for an
// audit without a ledger.
std::vector<std::string> ledgerLines(const audit::AuditResult& audit);

}  // namespace tevrak::report
