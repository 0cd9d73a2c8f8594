// RunningProcess: a program started in the background, for tests that act
// on it while it runs: wait until it says something on standard error,
// send it a signal, then collect its end. The destructor kills a program
// still running, so no test leaves one behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/unique_handle.h"
#include "testing/process_runner.h"

namespace tevrak::testing {

class RunningProcess {
 public:
  // Starts the program with standard input empty and the extra variables
  // added to the environment. Throws std::runtime_error when it cannot.
  RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment);
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  ~RunningProcess();

  // Reads the program's output until its standard error holds text; false
  // when the program ended or the time ran out first.
  bool waitForErrors(std::string_view text, std::chrono::milliseconds limit);
  // Standard error as read so far, for the message of a failed wait.
  const std::string& errors() const noexcept { return result_.errors; }
  // The port of "http://127.0.0.1:PORT/" in a server's start line, for
  // servers started on port 0; nullopt when the server said no such line.
  std::optional<int> waitForListeningPort(std::chrono::milliseconds limit);

  void signal(int number);
  pid_t pid() const noexcept { return child_; }

  // Reads to the end and waits for the program; a program still running
  // after the limit is killed (timedOut). exitCode is -1 after a signal.
  ProcessResult finish(std::chrono::milliseconds limit);

 private:
  static void closeDescriptor(int descriptor) noexcept;
  using Descriptor = automation::UniqueHandle<int, &RunningProcess::closeDescriptor, -1>;

  // One round of reading; false when both streams have ended or the
  // deadline passed.
  bool readSome(std::chrono::steady_clock::time_point deadline);

  pid_t child_ = -1;
  Descriptor output_, errors_;
  ProcessResult result_;
};

}  // namespace tevrak::testing
