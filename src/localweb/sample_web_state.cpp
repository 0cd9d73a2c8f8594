/*
 * Loads one state of a sample web by merging the later table with the base routes that it does not
 * replace.
 */
#include "localweb/sample_web_state.h"

#include "automation/automation_error.h"

namespace tevrak::localweb {

namespace {

// A prefix and an exact path with the same text are different routes, so a later "/x" leaves an
// earlier "/x*" in place.
bool sameRoute(const SampleRoute& one, const SampleRoute& other) {
  return one.host == other.host && one.path == other.path && one.isPrefix == other.isPrefix;
}

}  // namespace

SampleWebRoutes loadSampleWebState(const std::filesystem::path& folder, int state) {
  if (state < 1 || state > kSampleWebStates) {
    throw automation::AutomationError::invalidArgument("the sample web has states 1 to " +
                                                       std::to_string(kSampleWebStates));
  }
  SampleWebRoutes base = SampleWebRoutes::load(folder / "routes.txt");
  if (state == 1) return base;
  const SampleWebRoutes later = SampleWebRoutes::load(folder / ("routes-" + std::to_string(state) + ".txt"));
  // The later routes come first, followed by the base routes that are kept, in their old order.
  std::vector<SampleRoute> routes = later.routes();
  for (const SampleRoute& route : base.routes()) {
    bool replaced = false;
    for (const SampleRoute& newer : later.routes()) replaced = replaced || sameRoute(route, newer);
    if (!replaced) routes.push_back(route);
  }
  return SampleWebRoutes(std::move(routes));
}

}  // namespace tevrak::localweb
