// The names of everything the audits and the workers keep in Redis. All
// runs share the task streams and their consumer group, so a worker needs
// to know of no run to take its tasks; there is a stream for each lane (the
// page fetches, and each search service apart), so that tasks waiting for
// a search service never hold up a worker's page fetches. Each run has a
// key of its own (alive while the audit is), a result stream and the pace
// and in-flight keys of its search services, all deleted at its end.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::distributed {

// The lanes: "pages", then the search services as audit::serviceOf names them.
inline constexpr const char* kPageLane = "pages";
inline constexpr const char* kServiceLanes[] = {"baidu", "google", "pr"};
inline constexpr const char* kLanes[] = {kPageLane, "baidu", "google", "pr"};
inline std::string taskStream(std::string_view lane) { return "tevrak:tasks:" + std::string(lane); }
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
