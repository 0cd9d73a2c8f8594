/*
 * Reads schedule entries from text and works out when their runs are due. parseScheduleEntry
 * splits the text and hands the pieces to auditDomainOf, parseEvery and parseTimeOfDay, which
 * throw on wrong input. firstRun then places the first run, and runAfter each later one from the
 * planned time, not from the end of the last run, so the series does not drift. Times are
 * milliseconds since the epoch, periods are seconds until they are converted.
 */
#include "web/audit_schedule.h"

#include <charconv>
#include <ctime>

#include "automation/automation_error.h"
#include "web/audit_query.h"

namespace tevrak::web {

namespace {

using automation::AutomationError;
using history::Milliseconds;

// Up to a year; a schedule of seconds serves tests and the impatient.
constexpr std::int64_t kLongestEvery = 366LL * 86400;

// Accepts the text only when all of it is a number of zero or more: "1.5" stops at the point and
// "-5" is negative, so both give nullopt, as do empty and overflowing texts.
std::optional<std::int64_t> wholeOf(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Local midnight of the day of time.
Milliseconds localMidnight(Milliseconds time) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime find out whether summer time holds at midnight, which can differ from the given
  // time on the day the clocks change.
  local.tm_isdst = -1;
  return static_cast<Milliseconds>(std::mktime(&local)) * 1000;
}

// Rounds down where plain division rounds toward zero: -7 by 2 gives -4, not -3. Needed when the
// time of day is still ahead and the difference is negative.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::chrono::seconds parseEvery(std::string_view text) {
  const auto fail = [&] {
    return AutomationError::invalidArgument(
        "a schedule's every must be a number and s, m, h or d (\"24h\"), up to a "
        "year, not \"" +
        std::string(text) + "\"");
  };
  // At least one digit and a unit, so that back() and the substr below have something to read.
  if (text.size() < 2) throw fail();
  const auto number = wholeOf(text.substr(0, text.size() - 1));
  std::int64_t unit = 0;
  switch (text.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      throw fail();
  }
  // Dividing the limit and not multiplying the number keeps a huge number from overflowing. "367d"
  // fails because 367 is more than 366.
  if (!number || *number == 0 || *number > kLongestEvery / unit) throw fail();
  return std::chrono::seconds(*number * unit);
}

std::chrono::seconds parseTimeOfDay(std::string_view text) {
  const auto fail = [&] {
    return AutomationError::invalidArgument("a schedule's at must be a time of day, HH:MM or HH:MM:SS, not \"" +
                                            std::string(text) + "\"");
  };
  // The exact lengths refuse "3:00" and make the fixed positions below valid to read.
  if (text.size() != 5 && text.size() != 8) throw fail();
  if (text[2] != ':' || (text.size() == 8 && text[5] != ':')) throw fail();
  const auto hours = wholeOf(text.substr(0, 2)), minutes = wholeOf(text.substr(3, 2));
  const auto seconds = text.size() == 8 ? wholeOf(text.substr(6, 2)) : std::optional<std::int64_t>(0);
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) throw fail();
  return std::chrono::seconds(*hours * 3600 + *minutes * 60 + *seconds);
}

ScheduleEntry parseScheduleEntry(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // Empty pieces are kept, so "example.com,,03:00" has three parts and fails in parseEvery.
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    throw AutomationError::invalidArgument("a schedule is SITE,EVERY[,AT] (\"example.com,24h,03:00\"), not \"" +
                                           std::string(text) + "\"");
  }
  ScheduleEntry entry;
  entry.site = auditDomainOf(parts[0]);
  entry.every = parseEvery(parts[1]);
  if (parts.size() == 3) entry.at = parseTimeOfDay(parts[2]);
  return entry;
}

// The period must not be zero, as it is divided by; parseEvery refuses zero.
Milliseconds firstRun(const ScheduleEntry& entry, Milliseconds now, std::optional<Milliseconds> lastAudit) {
  const std::int64_t every = std::chrono::milliseconds(entry.every).count();
  if (entry.at) {
    const Milliseconds anchor = localMidnight(now) + std::chrono::milliseconds(*entry.at).count();
    // The smallest anchor + k * every that is not before now.
    const std::int64_t k = floorDivide(now - anchor + every - 1, every);
    return anchor + k * every;
  }
  if (lastAudit && *lastAudit + every > now) return *lastAudit + every;
  return now;
}

Milliseconds runAfter(const ScheduleEntry& entry, Milliseconds planned, Milliseconds now) {
  const std::int64_t every = std::chrono::milliseconds(entry.every).count();
  // A run that took place before its planned time does not use up that time's successor.
  if (planned > now) return planned + every;
  return planned + (floorDivide(now - planned, every) + 1) * every;
}

std::vector<ScheduleEntry> distinctSites(std::vector<ScheduleEntry> entries) {
  std::vector<ScheduleEntry> distinct;
  for (ScheduleEntry& entry : entries) {
    // The later entry also takes the later place: a, b, a becomes b, a.
    std::erase_if(distinct, [&](const ScheduleEntry& earlier) { return earlier.site == entry.site; });
    distinct.push_back(std::move(entry));
  }
  return distinct;
}

}  // namespace tevrak::web
