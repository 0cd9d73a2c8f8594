// How `tevrak serve` holds its connections: a head that does not come in
// time is closed, slow clients keep no worker from the others, one client
// address holds only so many connections, a body declared over the limit is
// refused without being waited for, and kept-alive connections carry their
// requests in order. Raw connections to a server in this process on a free
// port of 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "testing/process_runner.h"
#include "testing/raw_connection.h"
#include "web/web_server.h"

namespace tevrak {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;

class ServedConnections : public ::testing::Test {
 protected:
  void TearDown() override {
    if (server_) server_->stop();
  }

  void start(const std::function<void(web::ServeOptions&)>& adjust = {}) {
    web::ServeOptions options;
    options.listen = {"127.0.0.1", 0};
    options.jobs = 2;
    options.pages = testing::sourceDirectory() / "samplepages";
    options.ratePerMinute = 0;
    if (adjust) adjust(options);
    server_.emplace(options);
    serving_ = std::jthread([this] { server_->run(); });
  }

  int port() const { return server_->port(); }

  std::optional<web::WebServer> server_;
  std::jthread serving_;
};

constexpr std::string_view kHealth = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(ServedConnections, AHeadThatStallsIsClosedWithATimeout) {
  start([](web::ServeOptions& options) { options.connections.headTime = 300ms; });
  RawConnection stalled(port());
  ASSERT_TRUE(stalled.send("GET /healthz HTTP/1.1\r\n"));
  const std::string answer = stalled.readToEnd();
  EXPECT_EQ(testing::statusOf(answer), 408) << answer;
  // One that sends nothing is closed too, without an answer.
  RawConnection silent(port());
  EXPECT_TRUE(silent.closedByServer());
}

TEST_F(ServedConnections, ARealRequestIsAnsweredWhileSlowOnesHoldTheirConnections) {
  // The slow heads would time out only long after the test.
  start([](web::ServeOptions& options) { options.connections.headTime = 10min; });
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(slow.back()->send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  // Two workers, fifty slow clients: each real request is still answered.
  for (int i = 0; i < 5; ++i) {
    RawConnection real(port());
    ASSERT_TRUE(real.send(kHealth));
    const std::string answer = real.readAnswer();
    EXPECT_EQ(testing::statusOf(answer), 200) << i << ": " << answer;
  }
  // A slow head that ends at last is answered as any other.
  ASSERT_TRUE(slow.front()->send("\r\n"));
  EXPECT_EQ(testing::statusOf(slow.front()->readAnswer()), 200);
}

TEST_F(ServedConnections, OneClientAddressHoldsOnlySoManyConnections) {
  start([](web::ServeOptions& options) { options.connectionsPerClient = 3; });
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(port()));
  // Each is in the server's hands once it answers on it.
  for (auto& connection : held) {
    ASSERT_TRUE(connection->send(kHealth));
    ASSERT_EQ(testing::statusOf(connection->readAnswer()), 200);
  }
  RawConnection fourth(port());
  const std::string refused = fourth.readToEnd();
  EXPECT_EQ(testing::statusOf(refused), 503) << refused;
  // Another address is another client.
  RawConnection other(port(), "127.0.0.2");
  ASSERT_TRUE(other.send(kHealth));
  EXPECT_EQ(testing::statusOf(other.readAnswer()), 200);
}

TEST_F(ServedConnections, ABodyDeclaredOverTheLimitIsRefusedWithoutWaitingForIt) {
  start();
  for (const char* path : {"/api/call", "/call.page"}) {
    RawConnection client(port());
    ASSERT_TRUE(client.send(std::string("POST ") + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: 99999999999\r\n\r\nx"));
    // The server answers while the client still owes it the body.
    const std::string answer = client.readAnswer();
    EXPECT_EQ(testing::statusOf(answer), 413) << path << ": " << answer;
    EXPECT_FALSE(testing::bodyOf(answer).empty()) << path;
  }
}

TEST_F(ServedConnections, AKeptAliveConnectionCarriesItsRequestsInOrder) {
  start();
  RawConnection client(port());
  const std::string call = R"({"method":"bianma","args":[{"bytes":"YQ=="},"utf-8"]})";
  // Two requests in one write, the second with a body, then a third later.
  ASSERT_TRUE(client.send(std::string(kHealth) + "POST /api/call HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                          "Content-Type: application/json\r\nContent-Length: " + std::to_string(call.size()) +
                          "\r\n\r\n" + call));
  const std::string first = client.readAnswer();
  EXPECT_EQ(testing::bodyOf(first), "{\"status\":\"ok\"}\n");
  const std::string second = client.readAnswer();
  EXPECT_EQ(testing::bodyOf(second), "\"a\"\n") << second;
  ASSERT_TRUE(client.send(kHealth));
  EXPECT_EQ(testing::bodyOf(client.readAnswer()), "{\"status\":\"ok\"}\n");
}

}  // namespace
}  // namespace tevrak
