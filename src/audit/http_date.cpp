/*
 * Parses an HTTP date by trying three fixed layouts in turn, each with a fresh DateReader over the
 * whole text. The reader consumes the text from the left and remembers a mismatch, so a layout
 * function can run all its steps without checking each and ask atEnd once. Only then are the
 * numbers handed to dateOf, which rejects days the calendar lacks.
 */
#include "audit/http_date.h"

#include <array>

namespace tevrak::audit {

namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads a date from left to right; each step fails once one has failed.
class DateReader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader.
  explicit DateReader(std::string_view text) : rest_(text) {}

  bool ok() const noexcept { return ok_; }
  bool atEnd() const noexcept { return ok_ && rest_.empty(); }

  void literal(std::string_view expected) {
    if (ok_ && rest_.starts_with(expected)) {
      rest_.remove_prefix(expected.size());
    } else {
      ok_ = false;
    }
  }

  // Exactly `count` digits.
  int number(std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // A sign, a space or the end of the text fails here, so a field shorter than count is
      // refused.
      if (!ok_ || rest_.empty() || rest_.front() < '0' || rest_.front() > '9') {
        ok_ = false;
        return 0;
      }
      value = value * 10 + (rest_.front() - '0');
      rest_.remove_prefix(1);
    }
    return value;
  }

  // The first of names that the text starts with; its index.
  template <std::size_t Size>
  std::size_t oneOf(const std::array<std::string_view, Size>& names) {
    // The first match wins even when the word goes on: "Sunday" matches "Sun" in kShortDays, and
    // it is the literal ", " after it that then fails and leaves the text to rfc850Date.
    for (std::size_t i = 0; ok_ && i < Size; ++i) {
      if (rest_.starts_with(names[i])) {
        rest_.remove_prefix(names[i].size());
        return i;
      }
    }
    ok_ = false;
    return 0;
  }

  // "HH:MM:SS"; a leap second is taken as the last second of its minute.
  seconds timeOfDay() {
    const int hour = number(2);
    literal(":");
    const int minute = number(2);
    literal(":");
    const int second = number(2);
    if (hour > 23 || minute > 59 || second > 60) ok_ = false;
    // A time is returned even when a step has failed, so callers must ask atEnd before they use
    // it.
    return hours(hour) + minutes(minute) + seconds(second == 60 ? 59 : second);
  }

  bool nextIs(char c) const noexcept { return ok_ && !rest_.empty() && rest_.front() == c; }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

std::optional<sys_seconds> dateOf(int yearNumber, std::size_t monthIndex, int dayNumber, seconds time) {
  const year_month_day date{year(yearNumber), month(static_cast<unsigned>(monthIndex + 1)),
                            day(static_cast<unsigned>(dayNumber))};
  // So far the day is only known to have the right number of digits; 31 Feb or day 00 is refused
  // here.
  if (!date.ok()) return std::nullopt;
  return sys_days(date) + time;
}

std::optional<sys_seconds> imfFixdate(std::string_view text) {
  DateReader reader(text);
  reader.oneOf(kShortDays);
  reader.literal(", ");
  const int dayNumber = reader.number(2);
  reader.literal(" ");
  const std::size_t monthIndex = reader.oneOf(kMonths);
  reader.literal(" ");
  const int yearNumber = reader.number(4);
  reader.literal(" ");
  const seconds time = reader.timeOfDay();
  reader.literal(" GMT");
  // Refuses text left over after "GMT" as well as any failed step before it.
  if (!reader.atEnd()) return std::nullopt;
  return dateOf(yearNumber, monthIndex, dayNumber, time);
}

std::optional<sys_seconds> rfc850Date(std::string_view text) {
  DateReader reader(text);
  reader.oneOf(kLongDays);
  reader.literal(", ");
  const int dayNumber = reader.number(2);
  reader.literal("-");
  const std::size_t monthIndex = reader.oneOf(kMonths);
  reader.literal("-");
  const int shortYear = reader.number(2);
  reader.literal(" ");
  const seconds time = reader.timeOfDay();
  reader.literal(" GMT");
  if (!reader.atEnd()) return std::nullopt;
  return dateOf(shortYear < 70 ? 2000 + shortYear : 1900 + shortYear, monthIndex, dayNumber, time);
}

std::optional<sys_seconds> asctimeDate(std::string_view text) {
  DateReader reader(text);
  reader.oneOf(kShortDays);
  reader.literal(" ");
  const std::size_t monthIndex = reader.oneOf(kMonths);
  reader.literal(" ");
  int dayNumber = 0;
  // A day below 10 is padded with a second space: in "Nov  6" one space is read as the separator
  // and one here, then a single digit, while "Nov 16" takes the two-digit branch.
  if (reader.nextIs(' ')) {
    reader.literal(" ");
    dayNumber = reader.number(1);
  } else {
    dayNumber = reader.number(2);
  }
  reader.literal(" ");
  const seconds time = reader.timeOfDay();
  reader.literal(" ");
  const int yearNumber = reader.number(4);
  if (!reader.atEnd()) return std::nullopt;
  return dateOf(yearNumber, monthIndex, dayNumber, time);
}

}  // namespace

std::optional<sys_seconds> parseHttpDate(std::string_view text) {
  // A text fits at most one layout, since what follows the day name differs, so the order of the
  // tries does not change the result.
  if (auto date = imfFixdate(text)) return date;
  if (auto date = rfc850Date(text)) return date;
  return asctimeDate(text);
}

}  // namespace tevrak::audit
