// The errors this engine raises, so that every syntax error and every failed
// match reads the same way.
#pragma once

#include <cstddef>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::regex {

// A pattern rejected with the PCRE2 compile error errorCode (also used for
// faults the translator finds first, so the wording is the library's), at
// character offset position of the source pattern. The code is the most
// specific of the code::kRegex* family.
automation::AutomationError patternSyntaxError(int errorCode, std::size_t position);

// A pattern rejected for a reason PCRE2 has no error number for.
automation::AutomationError patternSyntaxError(std::string_view detail, std::size_t position);

// A failed pcre2_match: limits become code::kOutOfStackSpace ("too complex"),
// exhausted memory code::kOutOfMemory, a subject that is not UTF-8
// code::kInvalidArgument, anything else code::kFail naming the call.
automation::AutomationError matchError(int errorCode);

}  // namespace tevrak::regex
