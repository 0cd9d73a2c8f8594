#include "session/batch_input.h"

namespace tevrak::session {

std::vector<std::string> readBatchLines(std::istream& in) {
  std::vector<std::string> sites;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    const auto first = line.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r\f\v");
    sites.push_back(line.substr(first, last - first + 1));
  }
  return sites;
}

}  // namespace tevrak::session
