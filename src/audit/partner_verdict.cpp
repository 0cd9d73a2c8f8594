/*
 * Turns the raw findings of a partner's checks into one verdict, and gives verdicts and failure
 * causes their report names. judgePartner is the centre: it reads kz's answer through
 * snapshotAgeDays, tests the fetch with isFailed, then walks a chain of conditions in which the
 * first match wins. Failure causes come from searching the fetch's failure text for known phrases,
 * and isRetryable builds on the same reading. The functions keep no state between calls;
 * judgePartner writes only to the partner it is handed.
 */
#include "audit/partner_verdict.h"

#include <charconv>
#include <ctime>

namespace tevrak::audit {

namespace {

using std::chrono::sys_days;

// A missing text contains nothing, so callers need no check of their own for nullopt.
bool contains(const std::optional<std::string>& text, std::string_view part) {
  return text && text->find(part) != std::string::npos;
}

// Reads a leading integer and cuts it off the front of text, so successive calls walk through a
// date. On no digits or an overflowing value it returns nullopt and leaves text as it was.
std::optional<int> number(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// "2024-5-18" or "2024-05-18", as kz writes Baidu's dates.
std::optional<sys_days> parseDate(std::string_view text) {
  const auto year = number(text);
  if (!year || !text.starts_with('-')) return std::nullopt;
  text.remove_prefix(1);
  const auto month = number(text);
  if (!month || !text.starts_with('-')) return std::nullopt;
  text.remove_prefix(1);
  const auto day = number(text);
  // The text must end with the day: "2026-12-18x" leaves "x" behind and is no date.
  if (!day || !text.empty()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // ok() checks the calendar, so "2024-2-30", with its three good numbers, is turned down here.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

// A page that came without a status counts as failed too, since an empty optional differs from
// 200.
bool isFailed(const PageFetch& fetch) { return fetch.outcome != FetchOutcome::Page || fetch.httpStatus != 200; }

}  // namespace

// The outcome decides first, and the text is searched only for the remaining ones. A Page outcome
// gives HttpStatus whatever its status, even 200, so ask only about a fetch that is known to have
// failed.
FailureCause failureCauseOf(const PageFetch& fetch) {
  if (fetch.outcome == FetchOutcome::Undecodable) return FailureCause::Undecodable;
  if (fetch.outcome == FetchOutcome::Page) return FailureCause::HttpStatus;
  const auto& text = fetch.failure;
  if (contains(text, "could not be resolved")) return FailureCause::Dns;
  if (contains(text, "could not be established")) return FailureCause::Refused;
  if (contains(text, "timed out")) return FailureCause::TimeOut;
  if (contains(text, "was reset") || contains(text, "terminated abnormally")) return FailureCause::Reset;
  if (contains(text, "security error")) return FailureCause::Tls;
  if (contains(text, "larger than the limit")) return FailureCause::Oversize;
  return FailureCause::Other;
}

bool isRetryable(const PageFetch& fetch) {
  if (fetch.outcome == FetchOutcome::Page) return fetch.httpStatus == 429 || fetch.httpStatus == 503;
  if (fetch.outcome != FetchOutcome::RequestFailed) return false;
  // Both time-outs share the cause TimeOut, so the connect phase has to be told apart by its own
  // words. A time-out while waiting for data is not retried.
  return failureCauseOf(fetch) == FailureCause::Reset ||
         contains(fetch.failure, "connecting to the server took longer");
}

SnapshotReading readSnapshot(const std::optional<std::string>& kz) {
  SnapshotReading reading;
  if (!kz) return reading;
  // Must come before parseDate, which would accept this text as a real date and make the snapshot
  // decades old instead of absent.
  if (*kz == "1970-01-01") {
    reading.kind = SnapshotReading::Kind::None;
  } else if (const auto date = parseDate(*kz)) {
    reading.kind = SnapshotReading::Kind::Date;
    reading.date = *date;
  }
  return reading;
}

std::optional<int> snapshotAgeDays(const std::optional<std::string>& kz, sys_days auditDay) {
  const SnapshotReading reading = readSnapshot(kz);
  if (reading.kind != SnapshotReading::Kind::Date) return std::nullopt;
  // Counts whole calendar days: 2026-12-10 on 2026-12-18 gives 8. A snapshot dated after auditDay
  // gives a negative age.
  return static_cast<int>((auditDay - reading.date).count());
}

bool isSearchRefusal(const std::optional<std::string>& answer) {
  return !answer || *answer == "M" || *answer == "E" || *answer == "not much request";
}

void judgePartner(PartnerResult& partner, const VerdictRules& rules, sys_days auditDay) {
  // Clears a cause left by an earlier judgement, so that only a Failed verdict carries one.
  partner.cause.reset();
  const auto age = snapshotAgeDays(partner.kz, auditDay);
  if (isFailed(partner.fetch)) {
    partner.verdict = Verdict::Failed;
    partner.cause = failureCauseOf(partner.fetch);
  } else if (!partner.backLink.value_or(false)) {
    partner.verdict = Verdict::NoBackLink;
  } else if (!partner.backLinkAnchor) {
    // Here the back link was reported but no anchor was found; mention only chooses between the
    // two names.
    partner.verdict = partner.mention == Mention::Script ? Verdict::ScriptOnly : Verdict::TextOnly;
  } else if (partner.nofollow || !partner.robotsForbids.empty()) {
    partner.verdict = Verdict::Nofollow;
  } else if (partner.outboundLinks.value_or(0) > rules.farmLimit) {
    partner.verdict = Verdict::LinkFarm;
  } else if (age && *age > rules.staleDays) {
    partner.verdict = Verdict::StaleSnapshot;
  } else if (isSearchRefusal(partner.baidu) || isSearchRefusal(partner.kz) || isSearchRefusal(partner.guge)) {
    partner.verdict = Verdict::SearchRefused;
  } else {
    partner.verdict = Verdict::Ok;
  }
}

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Failed:
      return "failed";
    case Verdict::NoBackLink:
      return "no-back-link";
    case Verdict::TextOnly:
      return "text-only";
    case Verdict::ScriptOnly:
      return "script-only";
    case Verdict::Nofollow:
      return "nofollow";
    case Verdict::LinkFarm:
      return "link-farm";
    case Verdict::StaleSnapshot:
      return "stale-snapshot";
    case Verdict::SearchRefused:
      return "search-refused";
    case Verdict::Ok:
      // Ok leaves through the return below the switch, so the function also ends properly for a
      // value outside the enum. Without a default label, compilers can warn about an enumerator
      // that was forgotten here.
      break;
  }
  return "ok";
}

std::optional<Verdict> verdictNamed(std::string_view name) {
  // Searching with verdictName itself keeps the two directions in step; a verdict missing from
  // kVerdicts could not be found by its name.
  for (Verdict verdict : kVerdicts) {
    if (name == verdictName(verdict)) return verdict;
  }
  return std::nullopt;
}

const char* causeName(FailureCause cause) {
  switch (cause) {
    case FailureCause::Refused:
      return "refused";
    case FailureCause::TimeOut:
      return "time-out";
    case FailureCause::Reset:
      return "reset";
    case FailureCause::Dns:
      return "dns";
    case FailureCause::Tls:
      return "tls";
    case FailureCause::HttpStatus:
      return "http-status";
    case FailureCause::Undecodable:
      return "undecodable";
    case FailureCause::Oversize:
      return "oversize";
    case FailureCause::Other:
      break;
  }
  return "other";
}

std::chrono::sys_days localDay(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0, so 126 and 11 become December 2026. The local
  // fields are used because cutting the time point to days would give the UTC date, which can
  // differ around midnight.
  return sys_days(std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                              std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                              std::chrono::day(static_cast<unsigned>(local.tm_mday))});
}

}  // namespace tevrak::audit
