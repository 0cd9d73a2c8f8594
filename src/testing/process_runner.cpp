/*
 * Runs a program with its standard streams on pipes, passes it input, collects both output streams
 * and kills it when the time limit passes during that exchange. The parent's pipe ends are owning
 * handles, and the poll loop uses their state to tell which streams are still open. After the loop
 * the child is waited for, and its status becomes the exit code. The directory functions at the
 * end locate the build and source trees through environment variables.
 */
#include "testing/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "automation/unique_handle.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace tevrak::testing {

namespace {

void closeDescriptor(int descriptor) noexcept { ::close(descriptor); }
using Descriptor = automation::UniqueHandle<int, closeDescriptor, -1>;

struct Pipe {
  Descriptor read, write;
};

Pipe makePipe() {
  int ends[2];
  // The flag closes these descriptors when the child starts its program, while the copies made by
  // dup2 on 0 to 2 stay open. Otherwise the child would hold the write end of its own input and
  // never see it end.
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

std::vector<std::string> mergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
  // Keyed by name, so an entry of extra replaces the inherited variable instead of adding a second
  // one.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    // Splits at the first equals sign: A=b=c gives the name A and the value b=c.
    auto equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : extra) variables[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  Pipe input = makePipe(), output = makePipe(), errors = makePipe();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, output.write.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errors.write.get(), 2);

  std::vector<std::string> argumentTexts{program.string()};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  // These pointers refer into argumentTexts, which must be complete by now and stay unchanged
  // until the spawn; growing it could move the strings. The same holds for envp.
  std::vector<char*> argv;
  for (auto& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentTexts = mergedEnvironment(options.environment);
  std::vector<char*> envp;
  for (auto& text : environmentTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, so errno is not consulted.
  if (spawned != 0) throw std::runtime_error("posix_spawn " + program.string() + ": " + std::strerror(spawned));
  // The parent gives up its copies of the child's ends. While it held a write end, reading that
  // pipe would never report end of file.
  input.read.reset();
  output.write.reset();
  errors.write.reset();

  ProcessResult result;
  std::size_t inputWritten = 0;
  if (options.input.empty()) input.write.reset();
  auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
  ::signal(SIGPIPE, SIG_IGN);
  while (output.read || errors.read) {
    std::vector<pollfd> watched;
    if (output.read) watched.push_back({output.read.get(), POLLIN, 0});
    if (errors.read) watched.push_back({errors.read.get(), POLLIN, 0});
    if (input.write) watched.push_back({input.write.get(), POLLOUT, 0});
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) {
      ::kill(child, SIGKILL);
      result.timedOut = true;
      break;
    }
    // After an interruption no entry has events, so the round does nothing and the next one
    // recomputes the remaining time.
    if (::poll(watched.data(), watched.size(), static_cast<int>(remaining.count())) < 0 && errno != EINTR) break;
    for (const pollfd& entry : watched) {
      if (!entry.revents) continue;
      if (input.write && entry.fd == input.write.get()) {
        ssize_t count = ::write(entry.fd, options.input.data() + inputWritten, options.input.size() - inputWritten);
        if (count > 0) inputWritten += static_cast<std::size_t>(count);
        // Closing tells the child that its input has ended. A failed write also closes the pipe
        // and is not reported.
        if (count < 0 || inputWritten == options.input.size()) input.write.reset();
        continue;
      }
      char buffer[65536];
      ssize_t count = ::read(entry.fd, buffer, sizeof buffer);
      bool isOutput = output.read && entry.fd == output.read.get();
      // Zero means end of file, and a read error ends the stream in the same way.
      if (count <= 0) {
        (isOutput ? output.read : errors.read).reset();
      } else {
        (isOutput ? result.output : result.errors).append(buffer, static_cast<std::size_t>(count));
      }
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, as after the time limit, has no exit code and gets -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::filesystem::path buildDirectory() {
  const char* directory = std::getenv("TEVRAK_BUILD_DIR");
  if (!directory) throw std::runtime_error("TEVRAK_BUILD_DIR is not set: run the tests through ctest");
  return directory;
}

std::filesystem::path sourceDirectory() {
  const char* directory = std::getenv("TEVRAK_SOURCE_DIR");
  if (!directory) throw std::runtime_error("TEVRAK_SOURCE_DIR is not set: run the tests through ctest");
  return directory;
}

// Throws like buildDirectory when the variable is unset.
std::filesystem::path tevrakProgram() { return buildDirectory() / "bin" / "tevrak"; }

}  // namespace tevrak::testing
