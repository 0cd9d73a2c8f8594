// What `tevrak --version` prints: the program's version and commit, and the
// versions of the libraries it runs with, as linked (read from each library
// at run time where it tells them).
#pragma once

#include <string>

namespace tevrak::tools {

std::string versionText();

}  // namespace tevrak::tools
