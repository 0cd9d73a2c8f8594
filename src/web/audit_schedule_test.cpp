/*
 * Checks the schedule's parsing, its due times and the merging of entries. The time tests share a
 * fixture that sets the zone to UTC, because firstRun counts from local midnight; they then state
 * the expected runs as offsets from one fixed noon.
 */
#include "web/audit_schedule.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "automation/automation_error.h"

namespace tevrak::web {
namespace {

using automation::AutomationError;
using std::chrono::seconds;

// In milliseconds, as firstRun and runAfter count.
constexpr history::Milliseconds kHour = 3'600'000;
// 2026-12-11 12:00 UTC.
constexpr history::Milliseconds kNoon = 1'796'990'400'000;

TEST(AuditScheduleTest, ReadsSitesPeriodsAndTimesOfDay) {
  // The capital letter checks that the site goes through the audit's domain rule and is not copied
  // as typed.
  const ScheduleEntry daily = parseScheduleEntry("Example.com,24h,03:00");
  EXPECT_EQ(daily.site, "example.com");
  EXPECT_EQ(daily.every, seconds(86400));
  EXPECT_EQ(daily.at, seconds(3 * 3600));
  const ScheduleEntry quick = parseScheduleEntry("chayuan.example,90s");
  EXPECT_EQ(quick.every, seconds(90));
  EXPECT_FALSE(quick.at);
  EXPECT_EQ(parseEvery("15m"), seconds(900));
  EXPECT_EQ(parseEvery("7d"), seconds(7 * 86400));
  EXPECT_EQ(parseTimeOfDay("23:59:30"), seconds(23 * 3600 + 59 * 60 + 30));
  // One case for each way to fail: too short, no unit, no number, zero, negative, a fraction, an
  // unknown unit, just over the limit of 366 days, and a number that overflows.
  for (const char* wrong : {"", "24", "h", "0h", "-5m", "1.5h", "24x", "367d", "99999999999999999999s"}) {
    EXPECT_THROW(parseEvery(wrong), AutomationError) << wrong;
  }
  // Covers a wrong length, hours, minutes and seconds out of range, and a wrong separator.
  for (const char* wrong : {"3:00", "24:00", "03:60", "03:00:60", "03-00", "03:00:0"}) {
    EXPECT_THROW(parseTimeOfDay(wrong), AutomationError) << wrong;
  }
  // Covers too few and too many parts, a site that is no host name, an empty site and an empty
  // period.
  for (const char* wrong : {"example.com", "example.com,24h,03:00,x", "<b>,24h", ",24h", "example.com,,03:00"}) {
    EXPECT_THROW(parseScheduleEntry(wrong), AutomationError) << wrong;
  }
}

// Sets TZ to UTC for each test and puts the old value back afterwards, so that the results do not
// depend on the machine's zone and later tests see their own.
class ScheduleTimesTest : public ::testing::Test {
 protected:
  ScheduleTimesTest() {
    const char* zone = getenv("TZ");
    if (zone) saved_ = zone;
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ with this call.
    tzset();
  }
  ~ScheduleTimesTest() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Empty when TZ was not set at all, which the destructor restores by unsetting it, not by
  // setting an empty value.
  std::optional<std::string> saved_;
};

TEST_F(ScheduleTimesTest, ATimeOfDayGivesTheNextMomentOfItsSeries) {
  const ScheduleEntry daily = parseScheduleEntry("example.com,24h,03:00");
  // Noon: today's 03:00 is gone, so tomorrow's.
  EXPECT_EQ(firstRun(daily, kNoon, std::nullopt), kNoon + 15 * kHour);
  EXPECT_EQ(firstRun(daily, kNoon, kNoon - kHour), kNoon + 15 * kHour);  // the history does not move it
  const ScheduleEntry evening = parseScheduleEntry("example.com,24h,18:30");
  EXPECT_EQ(firstRun(evening, kNoon, std::nullopt), kNoon + 6 * kHour + kHour / 2);
  // Every six hours through 03:00: 03:00, 09:00, 15:00, ...
  const ScheduleEntry sixHourly = parseScheduleEntry("example.com,6h,03:00");
  // Noon is nine hours after 03:00, so one step (09:00) is past and the second, 15:00, is next.
  EXPECT_EQ(firstRun(sixHourly, kNoon, std::nullopt), kNoon + 3 * kHour);
  // Exactly on time is on time.
  const ScheduleEntry atNoon = parseScheduleEntry("example.com,24h,12:00");
  EXPECT_EQ(firstRun(atNoon, kNoon, std::nullopt), kNoon);
}

TEST_F(ScheduleTimesTest, WithoutATimeTheHistorySaysWhenTheNextIsDue) {
  const ScheduleEntry daily = parseScheduleEntry("example.com,24h");
  EXPECT_EQ(firstRun(daily, kNoon, std::nullopt), kNoon);        // never audited: now
  EXPECT_EQ(firstRun(daily, kNoon, kNoon - 30 * kHour), kNoon);  // overdue: now
  // Four hours of the 24 have gone, so 20 remain.
  EXPECT_EQ(firstRun(daily, kNoon, kNoon - 4 * kHour), kNoon + 20 * kHour);
}

TEST_F(ScheduleTimesTest, RunsMissedWhileBusyAreNotMadeUp) {
  const ScheduleEntry hourly = parseScheduleEntry("example.com,1h");
  EXPECT_EQ(runAfter(hourly, kNoon, kNoon + 1000), kNoon + kHour);
  // The audit took three and a half hours: the next is on the hour after.
  EXPECT_EQ(runAfter(hourly, kNoon, kNoon + 3 * kHour + kHour / 2), kNoon + 4 * kHour);
  // A run that ends exactly on the next planned time skips that time, since the next run must be
  // after now.
  EXPECT_EQ(runAfter(hourly, kNoon, kNoon + kHour), kNoon + 2 * kHour);
}

TEST(AuditScheduleTest, ALaterEntryForTheSameSiteWins) {
  const auto sites = distinctSites(
      {parseScheduleEntry("a.example,1h"), parseScheduleEntry("b.example,2h"), parseScheduleEntry("a.example,3h")});
  ASSERT_EQ(sites.size(), 2u);
  // The first a.example was removed and the later one added at the end, so b.example moves to the
  // front.
  EXPECT_EQ(sites[0].site, "b.example");
  EXPECT_EQ(sites[1].every, seconds(3 * 3600));
}

}  // namespace
}  // namespace tevrak::web
