/*
 * Runs a redis-server as a child process, on a port found by asking the kernel for a free one. The
 * constructor picks the port and calls start(), which returns once the log says that the server
 * accepts connections. process_ holds a value only while a server has been started and not yet
 * stopped; port_ and folder_ outlive it, so start() after stop() or kill() uses the same port.
 */
#include "testing/redis_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace tevrak::testing {

namespace fs = std::filesystem;

std::optional<fs::path> RedisServer::program() {
  const char* path = std::getenv("PATH");
  // The fallback serves when PATH is not set at all.
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // Without a colon the length is npos, which takes the whole rest as the last folder.
    const fs::path candidate = fs::path(rest.substr(0, colon)) / "redis-server";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest = rest.substr(colon + 1);
  }
  return std::nullopt;
}

int freeLoopbackPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The address still has port 0, so bind() picks a free port and getsockname() tells which. The
  // socket never listens, and closing it frees the port for the server.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  if (port == 0) throw std::runtime_error("no free port");
  return port;
}

RedisServer::RedisServer(std::vector<std::string> extraArguments)
    : folder_("redis"), extraArguments_(std::move(extraArguments)), port_(freeLoopbackPort()) {
  // redis-server cannot be given port 0, so the port is probed first, and
  // another program may take it before the server binds it: then the
  // server starts again on another.
  for (int attempt = 1;; ++attempt) {
    try {
      start();
      return;
    } catch (const std::runtime_error& error) {
      // The text comes from the server's own log, which start() puts into its exception. Any other
      // failure, or the fifth attempt, goes to the caller unchanged.
      if (attempt == 5 || std::string_view(error.what()).find("Address already in use") == std::string_view::npos)
        throw;
      port_ = freeLoopbackPort();
    }
  }
}

std::string RedisServer::url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

void RedisServer::start() {
  const auto redis = program();
  if (!redis) throw std::runtime_error("redis-server is not installed");
  // Its log goes to standard error, where RunningProcess watches for text.
  std::vector<std::string> arguments{
      "-c",    "exec \"$0\" \"$@\" 1>&2", redis->string(), "--port", std::to_string(port_), "--bind", "127.0.0.1",
      "--dir", folder_.path().string(),   "--save",        "",       "--appendonly",        "no"};
  arguments.insert(arguments.end(), extraArguments_.begin(), extraArguments_.end());
  // The shell takes the program's path as $0 and the rest as $@. Its exec makes the server replace
  // the shell in the same process, so signals reach the server itself.
  process_.emplace("/bin/sh", arguments, std::vector<std::pair<std::string, std::string>>{});
  if (!process_->waitForErrors("Ready to accept connections", std::chrono::seconds(20))) {
    // Collects the remaining log for the message, and kills the process if it is still running
    // after a second.
    const ProcessResult result = process_->finish(std::chrono::seconds(1));
    process_.reset();
    throw std::runtime_error("redis-server did not start: " + result.errors);
  }
}

void RedisServer::stop() {
  if (!process_) return;
  // Lets the server shut down by itself; finish() kills it if its output is still open after 20
  // seconds.
  process_->signal(SIGTERM);
  process_->finish(std::chrono::seconds(20));
  process_.reset();
}

void RedisServer::kill() {
  if (!process_) return;
  process_->signal(SIGKILL);
  process_->finish(std::chrono::seconds(20));
  process_.reset();
}

}  // namespace tevrak::testing
