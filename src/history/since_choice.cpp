/*
 * Turns what the user typed into stored audits. A text is tried first as an audit id and then as a
 * local calendar day, and auditsToCompare() builds on that to pick a pair, filling in whatever was
 * not named from the store. Input that leads to no audit ends in an invalid-argument error.
 */
#include "history/since_choice.h"

#include <charconv>
#include <ctime>

#include "automation/automation_error.h"

namespace tevrak::history {

namespace {

using automation::AutomationError;

std::optional<std::int64_t> idOf(const std::string& text) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The number must fill the whole text. For "2026-12-11" parsing stops after 2026 at the hyphen,
  // so the text is no id and goes on to be read as a date. Zero and negative numbers are refused
  // too.
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

// The first moment after the local day "YYYY-MM-DD".
std::optional<Milliseconds> endOfDay(const std::string& text) {
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d", &parts);
  if (!end || *end != '\0') return std::nullopt;
  // mktime carries the overflow: 2026-12-31 becomes December 32, which is 1 January 2027.
  parts.tm_mday += 1;
  parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
  // Lets mktime work out whether daylight saving holds at that midnight, so days of 23 or 25 hours
  // end correctly.
  parts.tm_isdst = -1;
  const std::time_t next = std::mktime(&parts);
  if (next == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<Milliseconds>(next) * 1000;
}

}  // namespace

AuditRecord auditSince(HistoryStore& store, const std::string& domain, const std::string& text) {
  if (const auto id = idOf(text)) {
    std::optional<AuditRecord> audit = store.audit(*id);
    if (!audit) throw AutomationError::invalidArgument("no audit " + text + " in " + store.file().string());
    // Ids are looked up across all sites, so the domain has to be compared here.
    if (audit->domain != domain) {
      throw AutomationError::invalidArgument("audit " + text + " is of " + audit->domain + ", not " + domain);
    }
    return std::move(*audit);
  }
  const auto before = endOfDay(text);
  if (!before)
    throw AutomationError::invalidArgument("--since takes an audit's number or a date YYYY-MM-DD, not " + text);
  std::optional<AuditRecord> audit = store.latestAudit(domain, *before);
  if (!audit) throw AutomationError::invalidArgument("no audit of " + domain + " on or before " + text);
  return std::move(*audit);
}

std::pair<AuditRecord, AuditRecord> auditsToCompare(HistoryStore& store, const std::string& domain,
                                                    const std::vector<std::string>& audits) {
  std::optional<AuditRecord> to = audits.size() == 2 ? auditSince(store, domain, audits[1]) : store.latestAudit(domain);
  if (!to) throw AutomationError::invalidArgument("no audit of " + domain + " in " + store.file().string());
  std::optional<AuditRecord> from = audits.empty() ? store.auditBefore(*to) : auditSince(store, domain, audits[0]);
  // Reached only when no audits were named, since auditSince throws instead of returning nothing.
  if (!from) throw AutomationError::invalidArgument("only one audit of " + domain + " in " + store.file().string());
  return {std::move(*from), std::move(*to)};
}

}  // namespace tevrak::history
