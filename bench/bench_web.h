// The generated web that the audit benchmarks run against: a home page
// linking to every partner, partners that link back, and search stand-ins
// that find nothing (so kz makes no retry).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "localweb/sample_web_routes.h"

namespace tevrak::bench {

inline constexpr const char* kBenchHome = "bench-home.example";

// Every answer waits delay, each partner's robots.txt (which forbids
// nothing) as well. The services are baidu.bench.test,
// google.bench.test and prcode.bench.test. With sites above one, the
// home pages benchSite(1) to benchSite(sites) all link to the same
// partners, and every partner links back to each of them. With a
// linkPort, the home page's links name that port (the port of the web
// itself), so that a client without a proxy finds the partners there once
// their names resolve to 127.0.0.1.
localweb::SampleWebRoutes benchWeb(int partners, std::chrono::milliseconds delay, int sites = 1,
                                   std::optional<std::uint16_t> linkPort = std::nullopt);

// kBenchHome for the first site, "siteN.bench-home.example" for the others.
std::string benchSite(int site);

}  // namespace tevrak::bench
