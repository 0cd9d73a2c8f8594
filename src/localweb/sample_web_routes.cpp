#include "localweb/sample_web_routes.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"

namespace tevrak::localweb {

namespace {

using automation::AutomationError;

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw AutomationError::invalidArgument("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<int> parseNumber(const std::string& text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be used up, so "12ms" fails, as do an empty text, a negative number and
  // one too large for int.
  if (error != std::errc() || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

SampleRoute parseRoute(const std::string& line, const std::filesystem::path& folder, const std::string& where) {
  std::istringstream fields(line);
  std::string host, path, status, delay, contentType, file, extra;
  // Reading into extra must fail; a seventh field makes the line malformed.
  if (!(fields >> host >> path >> status >> delay >> contentType >> file) || (fields >> extra)) {
    throw AutomationError::invalidArgument(where + ": expected HOST PATH STATUS DELAY_MS CONTENT_TYPE FILE");
  }
  SampleRoute route;
  route.host = automation::toLowerAscii(host);
  route.isPrefix = path.ends_with('*');
  route.path = route.isPrefix ? path.substr(0, path.size() - 1) : path;
  std::vector<std::optional<int>> answers;
  // "drop>200" gives "drop" from 0 to 4, then "200" from 5 to 8, and start becomes 9. The <=
  // matters for a trailing ">": it yields an empty last answer, which is refused.
  for (std::size_t start = 0; start <= status.size();) {
    const std::size_t end = std::min(status.find('>', start), status.size());
    const std::string answer = status.substr(start, end - start);
    start = end + 1;
    std::optional<int> number;
    if (answer != "drop") {
      number = parseNumber(answer);
      if (!number || *number < 100 || *number > 999) {
        throw AutomationError::invalidArgument(where + ": STATUS must be a number from 100 to 999, or drop");
      }
    }
    answers.push_back(number);
  }
  // The loop runs at least once, so there is a last answer. For "drop>200" status becomes 200 and
  // earlier keeps one nullopt.
  route.status = answers.back();
  answers.pop_back();
  route.earlier = std::move(answers);
  const auto milliseconds = parseNumber(delay);
  if (!milliseconds) throw AutomationError::invalidArgument(where + ": DELAY_MS must be a whole number");
  route.delay = std::chrono::milliseconds(*milliseconds);
  if (contentType != "-") route.contentType = contentType;
  if (file != "-") route.body = readWholeFile(folder / file);
  route.gzipped = file.ends_with(".gz");
  return route;
}

}  // namespace

SampleWebRoutes::SampleWebRoutes(std::vector<SampleRoute> routes) : routes_(std::move(routes)) {
  for (std::size_t index = 0; index < routes_.size(); ++index) byHost_[routes_[index].host].push_back(index);
}

SampleWebRoutes SampleWebRoutes::load(const std::filesystem::path& tableFile) {
  std::istringstream table(readWholeFile(tableFile));
  std::vector<SampleRoute> routes;
  std::string line;
  // Skipped lines are counted too, so the number in an error matches the file.
  for (int number = 1; std::getline(table, line); ++number) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    routes.push_back(parseRoute(line, tableFile.parent_path(), tableFile.string() + " line " + std::to_string(number)));
  }
  return SampleWebRoutes(std::move(routes));
}

const SampleRoute* SampleWebRoutes::find(std::string_view host, std::string_view path) const {
  const auto found = byHost_.find(automation::toLowerAscii(host));
  if (found == byHost_.end()) return nullptr;
  const SampleRoute* best = nullptr;
  for (const std::size_t index : found->second) {
    const SampleRoute& route = routes_[index];
    if (!route.isPrefix && route.path == path) return &route;
    if (route.isPrefix && path.starts_with(route.path) && (!best || route.path.size() > best->path.size())) {
      best = &route;
    }
  }
  return best;
}

}  // namespace tevrak::localweb
