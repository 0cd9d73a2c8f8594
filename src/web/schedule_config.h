// The schedule of `tevrak serve` from the settings file that `tevrak audit`
// reads too (audit_config.h), in tables of their own:
//
//   [[schedule]]
//   site = "example.com"
//   every = "24h"
//   at = "03:00"          # optional
//
// The file's other keys are the audit's, and left alone here.
#pragma once

#include <filesystem>
#include <vector>

#include "web/audit_schedule.h"

namespace tevrak::web {

// Throws AutomationError (invalid argument) naming the file, and the line
// for a syntax error, for a file that cannot be read or a schedule that is
// wrong.
std::vector<web::ScheduleEntry> readScheduleConfig(const std::filesystem::path& file);

}  // namespace tevrak::web
