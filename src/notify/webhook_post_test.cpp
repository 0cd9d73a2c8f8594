#include "notify/webhook_post.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "localweb/local_web_server.h"

namespace tevrak::notify {
namespace {

using namespace std::chrono_literals;

// A hook on 127.0.0.1 that answers the statuses given, one per request
// (the last one again after that), and keeps what it was sent.
class Hook {
 public:
  // statuses needs at least one entry, because the handler always picks one of them.
  explicit Hook(std::vector<int> statuses, std::chrono::milliseconds delay = 0ms)
      : statuses_(std::move(statuses)),
        server_([this, delay](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          int status = 0;
          {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
            // The request is recorded first, so the count is at least 1. With {503, 200} the first
            // request takes index 0, the second index 1, and a third min(3, 2) - 1 = 1 again.
            status = statuses_[std::min(requests_.size(), statuses_.size()) - 1];
          }
          localweb::Response response{status, "Status", {{"Content-Type", "text/plain"}}, "noted\n"};
          response.delay = delay;
          writer.send(response);
        }) {
    // The hook is local: no proxy of the environment may stand between.
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
  }

  std::string url() const { return server_.origin() + "/hook"; }
  std::vector<localweb::ServedRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::vector<int> statuses_;
  mutable std::mutex mutex_;
  std::vector<localweb::ServedRequest> requests_;
  // Declared last, so it starts after the members its handler uses and is destroyed before them.
  localweb::LocalWebServer server_;
};

TEST(WebhookPostTest, PostsTheDocumentAsJson) {
  Hook hook({204});
  EXPECT_EQ(postToWebhook(hook.url(), R"({"changes":3})"), std::nullopt);
  const auto requests = hook.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/hook");
  EXPECT_EQ(requests[0].body, R"({"changes":3})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
}

TEST(WebhookPostTest, TriesOnceMoreAfterAServerFailure) {
  Hook recovers({503, 200});
  EXPECT_EQ(postToWebhook(recovers.url(), "{}"), std::nullopt);
  EXPECT_EQ(recovers.requests().size(), 2u);

  // The single status serves both attempts, so the failure of the second is what comes back.
  Hook down({500});
  EXPECT_EQ(postToWebhook(down.url(), "{}"), "HTTP 500");
  EXPECT_EQ(down.requests().size(), 2u);
}

TEST(WebhookPostTest, ARefusalIsNotTriedAgain) {
  Hook refuses({404});
  EXPECT_EQ(postToWebhook(refuses.url(), "{}"), "HTTP 404");
  EXPECT_EQ(refuses.requests().size(), 1u);
}

TEST(WebhookPostTest, ASlowHookRunsOutOfTimeTwice) {
  // The answer is due after 5 s but each attempt ends at 200 ms. Requests are recorded before the
  // delay, so both count although neither was answered in time.
  Hook slow({200}, 5s);
  WebhookLimits limits;
  limits.total = 200ms;
  const auto failure = postToWebhook(slow.url(), "{}", limits);
  ASSERT_TRUE(failure);
  // Leaves out the first letter so that "Timed out" and "timed out" both match.
  EXPECT_NE(failure->find("imed out"), std::string::npos) << *failure;
  EXPECT_EQ(slow.requests().size(), 2u);
}

TEST(WebhookPostTest, OnlyWebAddressesAreTried) {
  // Refused for its scheme, before anything is read: without the rule curl
  // reads the file and the failure would be "HTTP 0".
  const auto file = postToWebhook("file:///etc/passwd", "{}");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("\"file\""), std::string::npos) << *file;
  EXPECT_EQ(file->find("HTTP"), std::string::npos) << *file;
  // A web address is tried, and fails for want of a server.
  const auto closed = postToWebhook("http://127.0.0.1:1/", "{}", {100ms, 200ms, 1});
  ASSERT_TRUE(closed);
  EXPECT_NE(closed->find("port 1"), std::string::npos) << *closed;
}

TEST(WebhookPostTest, MessagesMaskTheHooksUserInformation) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://user:s3cret@hooks.example/x?y=1", "https://***@hooks.example/x?y=1"},
      {"http://token@127.0.0.1:8080/hook", "http://***@127.0.0.1:8080/hook"},
      {"http://a:b@c@hooks.example", "http://***@hooks.example"},
      {"http://hooks.example/path@not-user-info", "http://hooks.example/path@not-user-info"},
      {"http://hooks.example/", "http://hooks.example/"},
      {"not an address", "not an address"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(redactedWebhookUrl(url), expected) << url;
}

}  // namespace
}  // namespace tevrak::notify
