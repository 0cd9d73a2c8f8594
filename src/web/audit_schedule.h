// The sites that `tevrak serve` audits by itself, and when: each every so
// long, from a time of day when one is given. A schedule comes from the
// settings file,
//
//   [[schedule]]
//   site = "example.com"
//   every = "24h"        # a number and s, m, h or d
//   at = "03:00"         # local time, HH:MM or HH:MM:SS; optional
//
// or from --schedule example.com,24h,03:00 (the time optional).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/audit_record.h"

namespace tevrak::web {

struct ScheduleEntry {
  std::string site;
  std::chrono::seconds every{0};
  // Seconds after local midnight of a run; without it, runs follow the
  // site's last audit in the history.
  std::optional<std::chrono::seconds> at;
};

// Each throws AutomationError (invalid argument) saying what is wrong.
std::chrono::seconds parseEvery(std::string_view text);      // "90s", "15m", "24h", "7d"
std::chrono::seconds parseTimeOfDay(std::string_view text);  // "03:00", "03:00:30"
ScheduleEntry parseScheduleEntry(std::string_view text);     // "example.com,24h[,03:00]"

// The first run at or after now: with a time of day, the next moment of
// the series through that time today (local time) every `every`; else
// one period after the site's last audit, or now when that is past or
// there is none.
history::Milliseconds firstRun(const ScheduleEntry& entry, history::Milliseconds now,
                               std::optional<history::Milliseconds> lastAudit);

// The run after one planned for `planned`, once it ran at now: the next of
// planned + k * every after now (runs missed meanwhile are not made up).
history::Milliseconds runAfter(const ScheduleEntry& entry, history::Milliseconds planned, history::Milliseconds now);

// Merges entries for the same site: the later one wins.
std::vector<ScheduleEntry> distinctSites(std::vector<ScheduleEntry> entries);

}  // namespace tevrak::web
