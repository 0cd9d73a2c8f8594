// The verdicts and what each means, worst first, for the help of the
// commands that print an audit.
#pragma once

#include <string>

namespace tevrak::report {

// Lines in the report language, each ending in a newline.
std::string verdictLegend();

}  // namespace tevrak::report
