// SampleWebRoutes: the routing table of a sample web, which host and path
// gives which answer. It is read from a plain text file (sampleweb/routes.txt
// in the source tree), one route a line:
//
//   HOST  PATH  STATUS  DELAY_MS  CONTENT_TYPE  FILE
//
// A PATH ending in "*" matches every path that begins with the rest; an
// exact path wins over a prefix, a longer prefix over a shorter one. STATUS
// is a number or "drop" (reset the connection unanswered), or several of
// them joined by ">" for a route whose first requests get the first answers
// and the rest the last one ("drop>200": the first connection is reset, the
// later ones answered). In a body, "{{days-ago N}}" stands for the date N
// days before the day it is served, as "2024-5-18". A FILE ending in ".gz"
// is sent as it is, with "Content-Encoding: gzip". CONTENT_TYPE "-"
// sends none; FILE is relative to the table's folder, "-" for an empty
// body. Blank lines and lines starting with "#" are skipped.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tevrak::localweb {

struct SampleRoute {
  std::string host;  // lower case
  std::string path;  // without the trailing "*" of a prefix
  bool isPrefix = false;
  std::optional<int> status;  // nullopt: drop the connection
  // The answers to the first requests, before status answers the rest.
  std::vector<std::optional<int>> earlier;
  std::chrono::milliseconds delay{0};
  std::optional<std::string> contentType;
  std::string body;
  bool gzipped = false;  // the body is sent with Content-Encoding: gzip
};

class SampleWebRoutes {
 public:
  explicit SampleWebRoutes(std::vector<SampleRoute> routes);

  // Reads the table file and every file it names. Throws AutomationError
  // (invalid argument) naming the file and line of a malformed route, or a
  // file that cannot be read.
  static SampleWebRoutes load(const std::filesystem::path& tableFile);

  // The route for a request; the host is compared without regard to ASCII
  // case, the path exactly. nullptr when none matches.
  const SampleRoute* find(std::string_view host, std::string_view path) const;

  const std::vector<SampleRoute>& routes() const noexcept { return routes_; }

 private:
  std::vector<SampleRoute> routes_;
  // The routes of each host, in table order: a web of many thousand hosts
  // (the audit benchmarks') finds each request's route without reading the
  // whole table.
  std::unordered_map<std::string, std::vector<std::size_t>> byHost_;
};

}  // namespace tevrak::localweb
