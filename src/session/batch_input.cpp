/*
 * Collects the texts of the sites to audit, command line first and batch lines after, in the order
 * given; duplicates stay and nothing is checked as a domain here.
 */
#include "session/batch_input.h"

#include <fstream>
#include <iostream>

#include "automation/automation_error.h"

namespace tevrak::session {

std::vector<std::string> readBatchLines(std::istream& in) {
  std::vector<std::string> sites;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    // '\r' counts as blank, so a file with CRLF line ends gives clean names.
    const auto first = line.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r\f\v");
    sites.push_back(line.substr(first, last - first + 1));
  }
  return sites;
}

std::vector<std::string> siteTextsOf(std::vector<std::string> sites, const std::string& batchFile) {
  if (!batchFile.empty()) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (batchFile != "-") {
      file.open(batchFile);
      if (!file) throw automation::AutomationError::invalidArgument("--batch: cannot read " + batchFile);
      in = &file;
    }
    for (std::string& line : readBatchLines(*in)) sites.push_back(std::move(line));
  }
  // Tested after the batch is read, so a file of nothing but comments is refused too.
  if (sites.empty()) {
    throw automation::AutomationError::invalidArgument("no site to audit (give DOMAIN or --batch FILE)");
  }
  return sites;
}

}  // namespace tevrak::session
