// RedisServer: a redis-server of a test's own on a free port of 127.0.0.1,
// with a temporary folder and nothing saved to disk, that the test can stop
// and start again on the same port. Tests skip when Debian's redis-server
// is not installed (scripts/test installs it).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace tevrak::testing {

class RedisServer {
 public:
  // The redis-server program on PATH; nullopt when there is none.
  static std::optional<std::filesystem::path> program();

  // Started and accepting connections when the constructor returns; extra
  // arguments go to redis-server (--requirepass, say). Throws
  // std::runtime_error when it does not start.
  explicit RedisServer(std::vector<std::string> extraArguments = {});

  int port() const noexcept { return port_; }
  // "redis://127.0.0.1:PORT"
  std::string url() const;

  void stop();
  void start();
  // kill -9, as a machine that dies.
  void kill();

 private:
  TemporaryFolder folder_;
  std::vector<std::string> extraArguments_;
  int port_ = 0;
  std::optional<RunningProcess> process_;
};

// A port that was free on 127.0.0.1 a moment ago.
int freeLoopbackPort();

}  // namespace tevrak::testing
