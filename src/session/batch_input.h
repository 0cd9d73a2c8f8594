// The sites of `tevrak audit --batch FILE`: one a line, as the command line
// takes them; blank lines and text from "#" on are left out.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tevrak::session {

std::vector<std::string> readBatchLines(std::istream& in);

}  // namespace tevrak::session
