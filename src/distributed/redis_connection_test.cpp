// The connection against a redis-server of the test's own.
#include "distributed/redis_connection.h"

#include <gtest/gtest.h>

#include <thread>

#include "automation/automation_error.h"
#include "testing/redis_server.h"
#include "testing/redis_test.h"

namespace tevrak::distributed {
namespace {

using namespace std::chrono_literals;

// The log callback keeps the pointer, so the vector must outlive the connection; with a null
// pointer options.log stays empty and nothing is logged.
ConnectionOptions optionsFor(const std::string& url, std::chrono::milliseconds wait, std::vector<std::string>* log) {
  ConnectionOptions options;
  options.url = parseRedisUrl(url);
  options.wait = wait;
  if (log) options.log = [log](const std::string& text) { log->push_back(text); };
  return options;
}

TEST(RedisConnectionTest, LogsInWithThePasswordAndNeverShowsIt) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server({"--requirepass", "hunter2"});
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  RedisConnection connection(optionsFor("redis://:hunter2@" + address + "/3", 5s, nullptr));
  connection.command({"SET", "k", "v"});
  EXPECT_EQ(connection.command({"GET", "k"}).view().text(), "v");
  // Shows that the /3 in the URL led to a SELECT on this connection.
  EXPECT_NE(connection.command({"CLIENT", "INFO"}).view().text().find("db=3"), std::string_view::npos);
  try {
    // The 5 s wait plays no part here: a refused login throws from the first attempt, with a code
    // of its own instead of kFail.
    RedisConnection wrong(optionsFor("redis://:letmein@" + address, 5s, nullptr));
    ADD_FAILURE() << "logged in";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kAccessDenied);
    EXPECT_NE(error.description().find("redis://***@" + address), std::string::npos) << error.description();
    EXPECT_EQ(error.description().find("letmein"), std::string::npos);
  }
  // The same error reply is handed back by tryCommand and thrown by command.
  const RedisReply failed = connection.tryCommand({"NOSUCHCOMMAND"});
  EXPECT_TRUE(failed.isError());
  EXPECT_THROW(connection.command({"NOSUCHCOMMAND"}), automation::AutomationError);
}

TEST(RedisConnectionTest, ComesBackAfterARestartAndGivesUpAfterTheWait) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server;
  std::vector<std::string> log;
  RedisConnection connection(optionsFor(server.url(), 2000ms, &log));
  connection.command({"SET", "k", "v"});
  server.stop();
  // The server returns 500 ms into a 2000 ms wait. With pauses of 100, 200 and 400 ms, the attempt
  // at about 700 ms is the first that can find it.
  std::jthread restart([&] {
    std::this_thread::sleep_for(500ms);
    server.start();
  });
  // Sent again once the server is back (with nothing saved, the key is gone).
  EXPECT_TRUE(connection.command({"GET", "k"}).view().isNil());
  // One outage counts once, however many attempts it took.
  EXPECT_EQ(connection.reconnections(), 1u);
  EXPECT_FALSE(log.empty());
  // The restarting thread must be done with the server before this one stops it again.
  restart.join();

  server.stop();
  const auto start = std::chrono::steady_clock::now();
  try {
    connection.command({"GET", "k"});
    ADD_FAILURE() << "answered";
  } catch (const automation::AutomationError& error) {
    // The 2 s is the configured wait of 2000 ms, not the time measured.
    EXPECT_NE(error.description().find("did not answer for 2 s"), std::string::npos) << error.description();
    EXPECT_NE(error.description().find(server.url().substr(8)), std::string::npos) << error.description();
  }
  // A little under the 2000 ms wait, to leave room for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);
}

}  // namespace
}  // namespace tevrak::distributed
