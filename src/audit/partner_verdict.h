// The verdict of a row, given once the checks of a partner are done, and
// the readings of the component's answers that it rests on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "audit/audit_result.h"

namespace tevrak::audit {

// Sets partner.verdict (and partner.cause for a failed one): the first of
// kVerdicts that applies. auditDay is the audit's own local date, against
// which a snapshot's age is counted.
void judgePartner(PartnerResult& partner, const VerdictRules& rules, std::chrono::sys_days auditDay);

// What a fetch's failure text says went wrong. The texts are the request
// object's own descriptions; an unknown text is Other.
FailureCause failureCauseOf(const PageFetch& fetch);

// Whether a failure is worth a second try: a reset connection, a connect
// phase that ran out of time, a 429 or 503 answer.
bool isRetryable(const PageFetch& fetch);

// kz's answer, read: a date, Baidu has no snapshot ("1970-01-01"), or no
// answer (Baidu refused, the fetch failed, the call raised).
struct SnapshotReading {
  enum class Kind { Date, None, NoAnswer } kind = Kind::NoAnswer;
  std::chrono::sys_days date{};
};
SnapshotReading readSnapshot(const std::optional<std::string>& kz);

// The snapshot's age in days on auditDay; nullopt without a date.
std::optional<int> snapshotAgeDays(const std::optional<std::string>& kz, std::chrono::sys_days auditDay);

// Whether a search engine's answer is a refusal or a failure: baidu's "M"
// and "E", kz's "M" and "E", guge's "not much request" and "E", or a call
// that raised (nullopt).
bool isSearchRefusal(const std::optional<std::string>& answer);

// The stable English names of the JSON and CSV reports: "failed",
// "no-back-link", "text-only", "script-only", "nofollow", "link-farm", "stale-snapshot",
// "search-refused", "ok".
const char* verdictName(Verdict verdict);
// The verdict of a name that verdictName gives; nullopt for another text.
std::optional<Verdict> verdictNamed(std::string_view name);
// "refused", "time-out", "reset", "dns", "tls", "http-status",
// "undecodable", "oversize", "other".
const char* causeName(FailureCause cause);

// Whether the verdict asks the webmaster to do something.
inline bool needsAttention(Verdict verdict) { return verdict != Verdict::Ok; }

// The local date of a moment, as the calendar on the wall shows it.
std::chrono::sys_days localDay(std::chrono::system_clock::time_point moment);

}  // namespace tevrak::audit
