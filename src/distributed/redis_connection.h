// RedisConnection: one connection to a Redis server, owned for its life
// (one thread at a time). A connection that breaks is made again with a
// growing pause for up to `wait`; the command that met the break is then
// sent again, so a command may reach Redis twice: everything built on it
// is written to bear that. After the wait, or when Redis refuses the
// login, an AutomationError says so with the address redacted.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "distributed/redis_reply.h"
#include "distributed/redis_url.h"

namespace tevrak::distributed {

struct ConnectionOptions {
  RedisUrl url;
  std::chrono::milliseconds wait{60000};  // how long to try again after a break
  // A command that takes longer has broken the connection; blocking reads
  // must block for less.
  std::chrono::milliseconds commandTimeout{10000};
  // Said when the connection breaks and when it is back; may be empty.
  std::function<void(const std::string&)> log;
  // Polled while waiting to connect again: true gives up at once.
  std::function<bool()> stopRequested;
};

class RedisConnection {
 public:
  // Connects, trying again for options.wait.
  explicit RedisConnection(ConnectionOptions options);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Throws AutomationError for an error reply (its text after "Redis: ").
  RedisReply command(const std::vector<std::string>& arguments);
  // Gives an error reply back as it is (NOGROUP, NOSCRIPT, BUSYGROUP, ...).
  RedisReply tryCommand(const std::vector<std::string>& arguments);
  // The commands in one round trip, each reply as it is; the whole batch
  // is sent again after a break.
  std::vector<RedisReply> pipeline(const std::vector<std::vector<std::string>>& commands);

  // How many times the connection was made again after a break: a caller
  // that keeps state in Redis looks whether it survived.
  unsigned reconnections() const noexcept { return reconnections_; }
  const RedisUrl& url() const noexcept { return options_.url; }

 private:
  struct FreeContext {
    void operator()(redisContext* context) const noexcept { redisFree(context); }
  };
  using Context = std::unique_ptr<redisContext, FreeContext>;

  void ensureConnected();
  void broke(std::optional<std::chrono::steady_clock::time_point>& since, const std::string& reason);
  Context connectOnce(std::string& reason);
  void say(const std::string& text) const;

  ConnectionOptions options_;
  Context context_;
  bool everConnected_ = false;
  unsigned reconnections_ = 0;
};

// The text of an error reply as an AutomationError, prefixed with what
// was being done.
[[noreturn]] void throwReplyError(const std::string& doing, const RedisReply& reply);

}  // namespace tevrak::distributed
