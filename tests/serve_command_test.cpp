// `tevrak serve` as a program: it says where it listens, serves a page, and
// stops cleanly (exit 0) on SIGTERM and on SIGINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "localweb/local_web_server.h"
#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program running with its standard error on a pipe; killed in the
// destructor if it is still running.
class ServeProcess {
 public:
  // Forks and runs the program with the given arguments after "serve". Both pipe ends close on
  // exec, but the copy that dup2 makes on standard error stays open in the child. The parent
  // closes its own write end, since otherwise the stream would never end when the child exits.
  explicit ServeProcess(const std::vector<std::string>& arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe[1], STDERR_FILENO);
      std::vector<std::string> all = {testing::tevrakProgram().string(), "serve"};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      // The pointers lead into the strings of all, which must stay unchanged until execv.
      for (auto& argument : all) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipe[1]);
    errors_ = pipe[0];
  }
  // After a successful stopWith pid_ is -1, so an already reaped process is not signalled.
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(errors_);
  }

  // Reads standard error until a line holds before followed by a port and
  // "/", within the time limit; the port. Without <regex>, inside which
  // gcc 12's ASan build warns (-Wmaybe-uninitialized).
  std::optional<int> waitForPort(const std::string& before, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      std::size_t newline;
      while ((newline = text_.find('\n', consumed_)) != std::string::npos) {
        line_ = text_.substr(consumed_, newline - consumed_);
        consumed_ = newline + 1;
        const std::size_t at = line_.find(before);
        if (at == std::string::npos) continue;
        const std::size_t digits = at + before.size();
        const std::size_t end = line_.find_first_not_of("0123456789", digits);
        if (end == digits || end == std::string::npos || line_[end] != '/') continue;
        return std::stoi(line_.substr(digits, end - digits));
      }
      if (!readMore(deadline)) return std::nullopt;
    }
  }

  // Signals the program and waits for its exit status (-1 when it did not
  // end in time or died of a signal).
  int stopWith(int signal, std::chrono::milliseconds limit) {
    ::kill(pid_, signal);
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Reading on until the stream ends keeps the child from blocking on a full pipe and collects
    // its last words for errors().
    while (readMore(deadline)) {
    }
    // readMore is false for both a closed stream and a spent limit, so the clock decides which it
    // was. On a timeout pid_ is kept, and the destructor kills the process.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& errors() const { return text_; }

 private:
  // False at the end of the stream or of the time.
  bool readMore(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative timeout would make poll wait without limit.
    if (left <= 0ms) return false;
    pollfd wait{errors_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(errors_, buffer, sizeof buffer);
    // When the writer has closed, poll still reports the pipe and read returns 0, which ends the
    // stream here.
    if (got <= 0) return false;
    text_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int errors_ = -1;
  std::string text_;
  // The smatch returned by waitForLine points into this string, so it holds only until the next
  // call and while this object lives.
  std::string line_;
  std::size_t consumed_ = 0;
};

class ServeCommand : public ::testing::TestWithParam<int> {
 protected:
  ServeCommand() {
    std::ofstream(folder_ / "hello.page") << "<%= 'hello from ' + Request.ServerVariables('URL') %>";
    // The server opens its history at the start: never the user's.
    ::setenv("TEVRAK_HISTORY", (folder_ / "history.sqlite").c_str(), 1);
  }
  const testing::TemporaryFolder temporary_{"serve"};
  const fs::path& folder_ = temporary_.path();
};

TEST_P(ServeCommand, ServesAPageAndStopsCleanlyOnTheSignal) {
  ServeProcess serve({"--listen", "127.0.0.1:0", "--pages", folder_.string(), "--jobs", "2"});
  auto listening = serve.waitForPort("at http://127.0.0.1:", 30s);
  ASSERT_TRUE(listening) << serve.errors();
  httplib::Client client("127.0.0.1", *listening);
  client.set_connection_timeout(5s);
  client.set_read_timeout(30s);
  auto response = client.Get("/hello.page");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "hello from /hello.page");
  EXPECT_EQ(serve.stopWith(GetParam(), 30s), 0) << serve.errors();
  EXPECT_NE(serve.errors().find("serve: stopped"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServeCommand, ::testing::Values(SIGTERM, SIGINT));

// A running audit does not hold the server up: the signal stops it after
// the partners in hand, its client gets the summary, and the exit is 0.
TEST_P(ServeCommand, StopsCleanlyWhileAnAuditRuns) {
  std::atomic<int> partnerPagesAsked = 0;
  localweb::LocalWebServer web([&](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    localweb::Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if (request.host == "slow.example") {
      for (int i = 1; i <= 30; ++i) response.body += "<a href=\"http://p" + std::to_string(i) + ".example/\">P</a>\n";
    } else if (request.path == "/") {
      ++partnerPagesAsked;
      response.delay = 1s;
    }
    writer.send(response);
  });
  // Inherited by the program: the local web stands in for every site.
  ::setenv("http_proxy", web.origin().c_str(), 1);
  for (const char* service : {"TEVRAK_BAIDU_HOST", "TEVRAK_GOOGLE_HOST", "TEVRAK_PR_HOST"})
    ::setenv(service, "search.test", 1);
  ServeProcess serve({"--listen", "127.0.0.1:0", "--pages", folder_.string()});
  auto listening = serve.waitForPort("audit page at http://127.0.0.1:", 30s);
  ASSERT_TRUE(listening) << serve.errors();
  std::string stream;
  std::jthread client([&, port = *listening] {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(60s);
    http.Get("/api/audit?domain=slow.example&jobs=2", [&](const char* data, std::size_t length) {
      stream.append(data, length);
      return true;
    });
  });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (partnerPagesAsked < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_GE(partnerPagesAsked.load(), 2);
  EXPECT_EQ(serve.stopWith(GetParam(), 30s), 0) << serve.errors();
  client.join();
  EXPECT_NE(stream.find("event: summary"), std::string::npos) << stream;
  EXPECT_NE(stream.find("\"interrupted\":true"), std::string::npos);
  EXPECT_LT(partnerPagesAsked.load(), 10);
}

TEST(ServeCommandUsage, RefusesABadAddressAndAMissingFolder) {
  auto badAddress = testing::runProcess(testing::tevrakProgram(), {"serve", "--listen", "nowhere"});
  EXPECT_EQ(badAddress.exitCode, 2);
  EXPECT_NE(badAddress.errors.find("not an address and port"), std::string::npos);
  auto noFolder = testing::runProcess(testing::tevrakProgram(),
                                      {"serve", "--listen", "127.0.0.1:0", "--pages", "/nonexistent-folder-of-pages"});
  EXPECT_EQ(noFolder.exitCode, 2);
  EXPECT_NE(noFolder.errors.find("not a folder"), std::string::npos);
  auto badName = testing::runProcess(
      testing::tevrakProgram(), {"serve", "--listen", "127.0.0.1:0", "--host", "a.lan", "--host", "http://b.lan/"});
  EXPECT_EQ(badName.exitCode, 2);
  EXPECT_NE(badName.errors.find("--host: not a host name or address: http://b.lan/"), std::string::npos)
      << badName.errors;
}

TEST(ServeCommandUsage, RefusesToListenBeyondLoopbackWithoutAToken) {
  testing::ProcessOptions options;
  options.environment = {{"TEVRAK_SERVE_TOKEN", ""}};
  auto refused = testing::runProcess(testing::tevrakProgram(), {"serve", "--listen", "0.0.0.0:0"}, options);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.errors.find("beyond loopback, needs a token (--token TOKEN or TEVRAK_SERVE_TOKEN)"),
            std::string::npos)
      << refused.errors;
}

}  // namespace
}  // namespace tevrak
