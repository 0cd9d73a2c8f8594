/*
 * Formats the history's millisecond times as text, dropping fractions of a second.
 */
#include "report/report_dates.h"

#include <ctime>

namespace tevrak::report {

using history::Milliseconds;

namespace {

// strftime returns 0 when the text does not fit the 32 bytes, which gives an empty string here, so
// a format must stay short.
std::string formatLocal(Milliseconds time, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[32];
  const std::size_t size = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, size);
}

}  // namespace

// The Z in the format is a literal, true only because gmtime_r splits the time in UTC.
std::string isoTimeOf(Milliseconds time) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::string dateOf(Milliseconds time) { return formatLocal(time, "%Y-%m-%d"); }
std::string dateTimeOf(Milliseconds time) { return formatLocal(time, "%Y-%m-%d %H:%M"); }

}  // namespace tevrak::report
