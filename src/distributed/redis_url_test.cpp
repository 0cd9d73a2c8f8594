/*
 * Checks parseRedisUrl and RedisUrl::redacted() without any Redis server. Good addresses are
 * compared field by field and in their masked form. Bad ones must throw an invalid-argument
 * AutomationError whose description leaves out the password.
 */
#include "distributed/redis_url.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"

namespace tevrak::distributed {
namespace {

// The expected strings may be char pointers because each is compared with a std::string, which
// compares the characters.
struct UrlCase {
  const char* text;
  const char* host;
  int port;
  const char* password;
  int database;
  const char* redacted;
};

TEST(RedisUrlTest, ReadsEveryPartAndPrintsThePasswordNowhere) {
  // Between them the rows cover the default port, an empty database after the slash, a full
  // address, escapes in the password and a bracketed IPv6 host.
  const UrlCase cases[] = {
      {"redis://cache.lan", "cache.lan", 6379, "", 0, "redis://cache.lan:6379"},
      {"redis://127.0.0.1:7000/", "127.0.0.1", 7000, "", 0, "redis://127.0.0.1:7000"},
      {"redis://:s3cret@cache.lan:6380/2", "cache.lan", 6380, "s3cret", 2, "redis://***@cache.lan:6380/2"},
      {"redis://:p%40ss%3Aword@h", "h", 6379, "p@ss:word", 0, "redis://***@h:6379"},
      {"redis://[::1]:6390", "::1", 6390, "", 0, "redis://[::1]:6390"},
  };
  for (const UrlCase& item : cases) {
    SCOPED_TRACE(item.text);
    const RedisUrl url = parseRedisUrl(item.text);
    EXPECT_EQ(url.host, item.host);
    EXPECT_EQ(url.port, item.port);
    EXPECT_EQ(url.password, item.password);
    EXPECT_EQ(url.database, item.database);
    EXPECT_EQ(url.redacted(), item.redacted);
  }
  const RedisUrl withUser = parseRedisUrl("redis://auditor:pw@h");
  EXPECT_EQ(withUser.user, "auditor");
  EXPECT_EQ(withUser.password, "pw");
  EXPECT_EQ(withUser.redacted(), "redis://***@h:6379");
}

TEST(RedisUrlTest, RefusesMalformedAddressesWithoutShowingThePassword) {
  // In turn: a wrong scheme, no host, a port below and above the range, a port and a database that
  // are not numbers, and an unclosed bracket.
  for (const char* text : {"http://h", "redis://", "redis://:hunter2@h:0", "redis://:hunter2@h:99999",
                           "redis://:hunter2@h:port", "redis://:hunter2@h/x", "redis://[::1"}) {
    SCOPED_TRACE(text);
    try {
      parseRedisUrl(text);
      // Reached only when nothing was thrown; it records the failure and lets the loop go on to
      // the next address.
      ADD_FAILURE() << "accepted";
    } catch (const automation::AutomationError& error) {
      EXPECT_EQ(error.code(), automation::code::kInvalidArgument);
      EXPECT_EQ(error.description().find("hunter2"), std::string::npos) << error.description();
    }
  }
}

TEST(RedisUrlTest, TlsIsRefusedClearlyWhereThisBuildHasNone) {
  if (redisTlsAvailable()) GTEST_SKIP() << "this build has TLS for Redis";
  try {
    // Everything but the scheme is valid here, so parsing gets as far as the TLS check, which
    // comes last.
    parseRedisUrl("rediss://:hunter2@cache.lan:6380");
    ADD_FAILURE() << "accepted";
  } catch (const automation::AutomationError& error) {
    EXPECT_NE(error.description().find("no TLS"), std::string::npos) << error.description();
    EXPECT_NE(error.description().find("rediss://***@cache.lan:6380"), std::string::npos) << error.description();
    EXPECT_EQ(error.description().find("hunter2"), std::string::npos);
  }
}

}  // namespace
}  // namespace tevrak::distributed
