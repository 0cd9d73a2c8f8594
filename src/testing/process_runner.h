// runProcess: runs a program to its end with the given standard input and
// extra environment variables, and returns its exit code and output. A
// program still running after the time limit is killed, so no test hangs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tevrak::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when killed by a signal
  bool timedOut = false;
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct ProcessOptions {
  std::string input;
  std::vector<std::pair<std::string, std::string>> environment;  // added to or replacing the current one
  std::chrono::milliseconds timeLimit{60000};
};

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// The build's own files, from the environment that the test harness sets.
std::filesystem::path buildDirectory();
std::filesystem::path sourceDirectory();
std::filesystem::path tevrakProgram();

}  // namespace tevrak::testing
