// The names of everything the audits and the workers keep in Redis. All
// runs share one task stream and its consumer group, so a worker needs to
// know of no run to take its tasks; each run has a key of its own (alive
// while the audit is), a result stream and the pace keys of its search
// services, all deleted at its end.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::distributed {

inline constexpr const char* kTaskStream = "tevrak:tasks";
inline constexpr const char* kWorkerGroup = "tevrak-workers";
inline constexpr const char* kTaskField = "task";
inline constexpr const char* kResultField = "result";

inline std::string runKey(std::string_view run) { return "tevrak:run:" + std::string(run); }
inline std::string resultStream(std::string_view run) { return runKey(run) + ":results"; }
inline std::string paceKey(std::string_view run, std::string_view service) {
  return runKey(run) + ":pace:" + std::string(service);
}
// The queries of a run to one search service in flight, over every worker.
inline std::string inFlightKey(std::string_view run, std::string_view service) {
  return runKey(run) + ":inflight:" + std::string(service);
}
inline std::string workerKey(std::string_view name) { return "tevrak:worker:" + std::string(name); }
inline constexpr const char* kWorkerKeyPattern = "tevrak:worker:*";

}  // namespace tevrak::distributed
