// The states of a sample web: state 1 is its routes.txt; state N is
// routes.txt with routes-N.txt standing over it (a route of the later file
// replaces the route of the same host and path), so that a test or the
// demo can show the same web a week later without a second copy of it.
#pragma once

#include <filesystem>

#include "localweb/sample_web_routes.h"

namespace tevrak::localweb {

inline constexpr int kSampleWebStates = 2;

// Throws AutomationError (invalid argument) for a state outside 1 to
// kSampleWebStates, or as SampleWebRoutes::load does.
SampleWebRoutes loadSampleWebState(const std::filesystem::path& folder, int state);

}  // namespace tevrak::localweb
