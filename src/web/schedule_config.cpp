/*
 * Reads the schedule tables of a TOML file into entries, checking their shape here and leaving the
 * meaning of the values to parseScheduleEntry. Syntax, shape and value errors are thrown with the
 * file's name in front, and the first one ends the reading, so a caller gets the whole list or an
 * exception.
 */
#include "web/schedule_config.h"

#include <toml++/toml.h>

#include <sstream>

#include "automation/automation_error.h"

namespace tevrak::web {

namespace {

using automation::AutomationError;

AutomationError configError(const std::filesystem::path& file, const std::string& what) {
  return AutomationError::invalidArgument(file.string() + ": " + what);
}

}  // namespace

std::vector<web::ScheduleEntry> readScheduleConfig(const std::filesystem::path& file) {
  toml::table table;
  try {
    table = toml::parse_file(file.string());
  } catch (const toml::parse_error& error) {
    std::ostringstream where;
    where << error.description() << " (line " << error.source().begin.line << ", column " << error.source().begin.column
          << ")";
    throw configError(file, where.str());
  }
  std::vector<web::ScheduleEntry> entries;
  const toml::node* schedule = table.get("schedule");
  // A file without the key is valid and gives an empty schedule.
  if (!schedule) return entries;
  const toml::array* list = schedule->as_array();
  if (!list) throw configError(file, "schedule must be tables: [[schedule]] with site, every and at");
  for (const toml::node& item : *list) {
    const toml::table* entry = item.as_table();
    if (!entry) throw configError(file, "schedule must be tables: [[schedule]] with site, every and at");
    std::string site, every, at;
    for (const auto& [name, value] : *entry) {
      const std::string_view key = name.str();
      // Tested before the key is, so value<std::string>() below has a string to give; every = 24
      // is refused here.
      if (!value.is_string()) throw configError(file, "a schedule's " + std::string(key) + " must be a string");
      const std::string text = *value.value<std::string>();
      if (key == "site") {
        site = text;
      } else if (key == "every") {
        every = text;
      } else if (key == "at") {
        at = text;
      } else {
        throw configError(file, "a schedule has no setting called " + std::string(key));
      }
    }
    // An empty string counts as missing.
    if (site.empty() || every.empty()) throw configError(file, "each schedule needs a site and every");
    try {
      // Rebuilds the comma form the parser takes, such as "example.com,24h,03:00", or
      // "example.com,24h" when at is empty.
      entries.push_back(web::parseScheduleEntry(site + "," + every + (at.empty() ? "" : "," + at)));
    } catch (const AutomationError& error) {
      throw configError(file, error.description());
    }
  }
  return entries;
}

}  // namespace tevrak::web
