// The generated web that the audit benchmarks run against: a home page
// linking to every partner, partners that link back, and search stand-ins
// that find nothing (so kz makes no retry).
#pragma once

#include <chrono>

#include "localweb/sample_web_routes.h"

namespace tevrak::bench {

inline constexpr const char* kBenchHome = "bench-home.example";

// Every answer waits delay. The services are baidu.bench.test,
// google.bench.test and prcode.bench.test.
localweb::SampleWebRoutes benchWeb(int partners, std::chrono::milliseconds delay);

}  // namespace tevrak::bench
