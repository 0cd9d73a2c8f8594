// The short texts by which every audit report shows a partner's findings,
// so that the terminal table, the CSV file and the HTML page say the same.
// Words are in the report language (report_language.h).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"

namespace tevrak::report {

// "failed", "no link back", "text only", "script only", "nofollow", "link farm",
// "stale snapshot", "search refused", "ok".
std::string verdictLabel(audit::Verdict verdict);
// What the verdict means, for the legend.
std::string verdictMeaning(audit::Verdict verdict, const audit::VerdictRules& rules);
// The verdict, with the cause of a failure: "failed: reset", "failed: HTTP 404",
// "failed: HTTP 301 → 404".
std::string verdictCell(const audit::PartnerResult& partner);
// The cause in a few words: "refused", "time-out", "HTTP 404", ...
// (cause_sentence.h has it in a sentence).
std::string causeLabel(const audit::PartnerResult& partner);
// The same words for a cause alone; an HTTP status cause reads "HTTP".
std::string causeLabel(audit::FailureCause cause);

// "yes", "no", or "?" when there is no verdict; "script" or "text" for a
// page that holds the domain with no anchor to it.
std::string backLinkCell(const audit::PartnerResult& partner);
// Whether an anchor on the page links back (followed or not): what the
// yes image stands for.
bool linksBackByAnchor(const audit::PartnerResult& partner);
// The nofollow mark, "follow" for a followed back-link anchor, else "-".
std::string relCell(const audit::PartnerResult& partner);
// The count, or "-" without a page.
std::string outboundCell(const audit::PartnerResult& partner);
// An index count of baidu or guge: the count, "refused" for "M" or
// "not much request", "error" for "E" or a call that raised.
std::string countCell(const std::optional<std::string>& answer);
// kz's answer: the date as YYYY-MM-DD, "none" for "1970-01-01", "refused",
// "error".
std::string snapshotCell(const std::optional<std::string>& kz);
// The snapshot's date as YYYY-MM-DD; nullopt when kz gave none (no snapshot,
// a refusal, an error).
std::optional<std::string> snapshotDate(const std::optional<std::string>& kz);
std::string isoDate(std::chrono::sys_days day);
// The HTTP status, or "-" when none is known.
std::string statusCell(const audit::PartnerResult& partner);
// "420 ms" below a second, else "2.31 s".
std::string durationCell(std::chrono::milliseconds duration);
// The partner's address without "http://" and without a lone trailing "/".
std::string partnerCell(const audit::PartnerLink& link);
// The anchor text, or "(image)" for an anchor without text.
std::string anchorCell(const audit::PartnerLink& link);
// What went wrong or is odd, in one line: why the verdict was given where
// the verdict alone does not say it, a retry, the errors of the calls;
// empty for a row without remarks.
std::string noteOf(const audit::PartnerResult& partner, const audit::AuditResult& audit);

// The address that the badge frame of pr shows (its src attribute, with
// the frame's quote references undone); nullopt for "E" or another text.
std::optional<std::string> badgeAddress(const std::string& badgeFrame);
// What a report gives for pr's answer: the PR value when the answer is one
// (a number up to 10), else the badge's address; nullopt for "E", another
// text or a call that raised.
std::optional<std::string> prReading(const std::optional<std::string>& pr);

// The audit's start, local, with its zone: "2026-12-18 22:30:05 +0800".
std::string auditTimeCell(const audit::AuditResult& audit);
// The same in ISO 8601 for JSON: "2026-12-18T22:30:05+08:00".
std::string auditTimeIso(const audit::AuditResult& audit);

// The order of the rows in a report.
enum class RowOrder {
  Verdict,  // rows that need attention first, worst verdict first, then the rest in page order
  Page,     // the home page's order
};
std::vector<const audit::PartnerResult*> orderedPartners(const audit::AuditResult& audit, RowOrder order);

// The block of ten links on the home page that a position falls in:
// "links 1–10", "links 11–20".
int linkBlockOf(int index);
std::string linkBlockLabel(int block);

}  // namespace tevrak::report
