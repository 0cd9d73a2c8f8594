// What the build knows of itself: the version (the release's, with the
// commit after a "+" between releases) and the commit it was built from.
#pragma once

namespace tevrak::tools {

extern const char* const kProgramVersion;
extern const char* const kProgramCommit;

}  // namespace tevrak::tools
