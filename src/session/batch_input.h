// The sites of `tevrak audit --batch FILE`: one a line, as the command line
// takes them; blank lines and text from "#" on are left out.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tevrak::session {

std::vector<std::string> readBatchLines(std::istream& in);

// The sites of the command line, then those of batchFile (none when
// empty; "-" reads standard input). Throws AutomationError (invalid
// argument) when batchFile cannot be read, or when there is no site at all.
std::vector<std::string> siteTextsOf(std::vector<std::string> sites, const std::string& batchFile);

}  // namespace tevrak::session
