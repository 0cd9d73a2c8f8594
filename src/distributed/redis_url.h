// RedisUrl: where a Redis server is and how to log in to it, read from
// redis://[:password@]host[:port][/db] (rediss:// for TLS). The password
// stays in the value only: redacted() is the form that logs and errors
// print.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::distributed {

struct RedisUrl {
  std::string host = "127.0.0.1";
  int port = 6379;
  std::string user;      // empty for the default user
  std::string password;  // empty: no AUTH
  int database = 0;
  bool tls = false;

  // "redis://***@host:port/db" with the login hidden, "redis://host:port"
  // without one; the database only when it is not 0.
  std::string redacted() const;
};

// Throws AutomationError (invalid argument) for another scheme, a port out
// of range, a database that is not a number, and for rediss:// when this
// build has no TLS for Redis. The message never holds the password.
RedisUrl parseRedisUrl(std::string_view text);

// Whether this build can talk to Redis over TLS.
bool redisTlsAvailable() noexcept;

}  // namespace tevrak::distributed
