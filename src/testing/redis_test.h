// What every test against a redis-server of its own begins with: a skip
// where Debian's redis-server is not installed (scripts/test installs it),
// and the connection options for the test's server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "distributed/redis_connection.h"
#include "distributed/redis_url.h"
#include "testing/redis_server.h"

// The first statement of such a test.
#define TEVRAK_SKIP_WITHOUT_REDIS()               \
  if (!::tevrak::testing::RedisServer::program()) \
  GTEST_SKIP() << "redis-server is not installed (scripts/test installs it)"

namespace tevrak::testing {

// A break of more than wait fails the test's commands.
inline distributed::ConnectionOptions redisOptionsFor(const RedisServer& server,
                                                      std::chrono::milliseconds wait = std::chrono::seconds(5)) {
  distributed::ConnectionOptions options;
  options.url = distributed::parseRedisUrl(server.url());
  options.wait = wait;
  return options;
}

}  // namespace tevrak::testing
