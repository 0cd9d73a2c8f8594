// RedisScript: a Lua script run atomically on the server by its digest,
// loaded on first use and again when the server forgot it (after a
// restart), so that its text crosses the network once per connection.
#pragma once

#include <string>
#include <vector>

#include "distributed/redis_connection.h"

namespace tevrak::distributed {

class RedisScript {
 public:
  explicit RedisScript(std::string source) : source_(std::move(source)) {}

  // Throws AutomationError for an error the script raised.
  RedisReply run(RedisConnection& connection, const std::vector<std::string>& keys,
                 const std::vector<std::string>& arguments);

 private:
  void load(RedisConnection& connection);

  std::string source_;
  std::string digest_;
};

}  // namespace tevrak::distributed
