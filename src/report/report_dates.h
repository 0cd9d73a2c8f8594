// The times of the history as the reports write them: a day or a minute in
// local time for a person, an instant in UTC for JSON.
#pragma once

#include <string>

#include "history/audit_changes.h"

namespace tevrak::report {

// "2026-12-11", in local time.
std::string dateOf(history::Milliseconds time);
// "2026-12-11 14:03", in local time.
std::string dateTimeOf(history::Milliseconds time);

// "2026-12-11T06:03:00Z", in UTC: the form of times in JSON.
std::string isoTimeOf(history::Milliseconds time);

}  // namespace tevrak::report
