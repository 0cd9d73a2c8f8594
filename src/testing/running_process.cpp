/*
 * Starts a program with its standard output and error on pipes, and collects both in result_.
 * readSome() is the one place that reads the pipes; the waiting methods and finish() call it in a
 * loop until what they want has come or their deadline passes. Nothing reads between those calls,
 * so a program that fills a pipe stands still until the next one. finish() comes last: it reaps
 * the child and sets child_ to -1.
 */
#include "testing/running_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

// POSIX leaves this declaration to the program that uses it.
extern char** environ;

namespace tevrak::testing {

namespace {

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& extra) {
  // A map lets an extra variable replace an inherited one instead of appearing twice.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // Splits at the first equals sign, so A=b=c is the variable A with the value b=c.
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : extra) variables[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers lead into the given strings, which must outlive them unchanged. The null at the end
// is how posix_spawn() finds the length.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

void RunningProcess::closeDescriptor(int descriptor) noexcept { ::close(descriptor); }

RunningProcess::RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const std::vector<std::pair<std::string, std::string>>& environment) {
  int output[2], errors[2];
  if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  // Owned at once, so that a failure of the second pipe still closes the first.
  output_.reset(output[0]);
  // This process's copy of the write end closes when the constructor returns. If it stayed open,
  // the pipe would never report its end.
  const Descriptor outputWrite(output[1]);
  if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  errors_.reset(errors[0]);
  const Descriptor errorsWrite(errors[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copies at 1 and 2 lose the close-on-exec flag, while the pipe's own descriptors keep it
  // and do not reach the program.
  posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errorsWrite.get(), 2);
  std::vector<std::string> argumentTexts{program.string()};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = environmentWith(environment);
  const int spawned = posix_spawn(&child_, program.c_str(), &actions, nullptr, pointersTo(argumentTexts).data(),
                                  pointersTo(environmentTexts).data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn() returns the error number and does not report it through errno.
  if (spawned != 0) throw std::runtime_error("posix_spawn " + program.string() + ": " + std::strerror(spawned));
}

RunningProcess::~RunningProcess() {
  // finish() has already reaped the child in that case. Otherwise it is killed and waited for, so
  // that no zombie is left.
  if (child_ < 0) return;
  ::kill(child_, SIGKILL);
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
}

// True means only that waiting may go on: after an interrupted poll() nothing has been read. False
// means that the time is up, both pipes have ended or poll() failed.
bool RunningProcess::readSome(std::chrono::steady_clock::time_point deadline) {
  std::vector<pollfd> watched;
  if (output_) watched.push_back({output_.get(), POLLIN, 0});
  if (errors_) watched.push_back({errors_.get(), POLLIN, 0});
  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (watched.empty() || remaining.count() <= 0) return false;
  if (::poll(watched.data(), watched.size(), static_cast<int>(remaining.count())) < 0 && errno != EINTR) return false;
  for (const pollfd& entry : watched) {
    // A pipe whose writer has closed is reported too; its read() then gives 0 and the descriptor
    // is closed.
    if (!entry.revents) continue;
    const bool isOutput = output_ && entry.fd == output_.get();
    char buffer[65536];
    const ssize_t count = ::read(entry.fd, buffer, sizeof buffer);
    if (count <= 0) {
      (isOutput ? output_ : errors_).reset();
    } else {
      (isOutput ? result_.output : result_.errors).append(buffer, static_cast<std::size_t>(count));
    }
  }
  return true;
}

bool RunningProcess::waitForErrors(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Searches all the text so far, so it finds what came before the call and what was split between
  // two reads.
  while (result_.errors.find(text) == std::string::npos) {
    if (!readSome(deadline)) return false;
  }
  return true;
}

std::optional<int> RunningProcess::waitForListeningPort(std::chrono::milliseconds limit) {
  constexpr std::string_view kOrigin = "at http://127.0.0.1:";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::size_t at = result_.errors.find(kOrigin);
    if (at != std::string::npos) {
      const std::size_t digits = at + kOrigin.size();
      // If "80" has arrived of "8080" and a line break, no other character follows yet, and the
      // loop reads on instead of returning 80.
      const std::size_t end = result_.errors.find_first_not_of("0123456789", digits);
      // The whole number, once the character after it has arrived.
      if (end != std::string::npos && end > digits) return std::stoi(result_.errors.substr(digits, end - digits));
    }
    if (!readSome(deadline)) return std::nullopt;
  }
}

// Call this only before finish(): kill() takes -1 to mean every process that the caller may
// signal.
void RunningProcess::signal(int number) { ::kill(child_, number); }

ProcessResult RunningProcess::finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (readSome(deadline)) {
  }
  // A pipe still open here means that the limit passed or poll() failed before the output ended.
  if (output_ || errors_) {
    ::kill(child_, SIGKILL);
    result_.timedOut = true;
  }
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  // The system may give the number to another process once the child is reaped, so the destructor
  // must not use it.
  child_ = -1;
  result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result_;
}

}  // namespace tevrak::testing
