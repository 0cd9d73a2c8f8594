// Audits through Redis as they run on several machines: tevrak worker and
// tevrak audit --redis in child processes, a redis-server and the webs on
// 127.0.0.1 of the test's own. Workers are killed, Redis is stopped and
// started again, and the rows must come out as a local audit gives them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "distributed/redis_connection.h"
#include "distributed/redis_keys.h"
#include "localweb/local_web_server.h"
#include "localweb/sample_web_routes.h"
#include "localweb/sample_web_server.h"
#include "testing/process_runner.h"
#include "testing/redis_server.h"
#include "testing/redis_test.h"
#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace tevrak::distributed {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing::RunningProcess;
using testing::tevrakProgram;
using Clock = std::chrono::steady_clock;

constexpr const char* kSlowHome = "slow-home.example";

// A web of partners that all link back, whose every answer waits a while,
// and search stand-ins that find nothing; it notes when each search
// service was asked, and the most requests each host had in flight at once.
// The search stand-ins can be held: their answers then wait until released.
class SlowWeb {
 public:
  SlowWeb(int partners, std::chrono::milliseconds delay)
      : partners_(partners),
        delay_(delay),
        server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          answer(request, writer);
        }) {}
  // The server stops only once no answer waits for the hold.
  ~SlowWeb() { releaseSearches(); }

  void holdSearches() {
    const std::lock_guard lock(mutex_);
    searchesHeld_ = true;
  }
  void releaseSearches() {
    {
      const std::lock_guard lock(mutex_);
      searchesHeld_ = false;
    }
    released_.notify_all();
  }

  // From now on a partner page waits (10 s at most) until its robots.txt
  // has been asked for, which it is at once when the two are fetched side
  // by side.
  void holdPagesUntilRobots() {
    const std::lock_guard lock(mutex_);
    pagesWaitForRobots_ = true;
  }
  // The partner pages whose robots.txt came while they waited.
  int pagesBesideRobots() {
    const std::lock_guard lock(mutex_);
    return pagesBesideRobots_;
  }

  std::string origin() const { return server_.origin(); }

  int mostInFlight(const std::string& host) {
    const std::lock_guard lock(mutex_);
    return mostInFlight_[host];
  }

  std::vector<Clock::time_point> asked(const std::string& host) {
    const std::lock_guard lock(mutex_);
    std::vector<Clock::time_point> times = asked_[host];
    std::sort(times.begin(), times.end());
    return times;
  }

 private:
  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    {
      std::unique_lock lock(mutex_);
      asked_[request.host].push_back(Clock::now());
      mostInFlight_[request.host] = std::max(mostInFlight_[request.host], ++inFlight_[request.host]);
      if (request.host.ends_with(".slow.test")) released_.wait(lock, [this] { return !searchesHeld_; });
      const bool partner = request.host.ends_with(".slow.example") && request.host != kSlowHome;
      if (partner && request.path == "/robots.txt") {
        robotsAsked_.insert(request.host);
        robotsCame_.notify_all();
      } else if (partner && pagesWaitForRobots_ &&
                 robotsCame_.wait_for(lock, 10s, [&] { return robotsAsked_.contains(request.host); })) {
        ++pagesBesideRobots_;
      }
    }
    // The answer's wait, then the request counts as answered before the
    // bytes go: a client that has read them may ask again at once, before
    // this thread would have counted the answer.
    std::this_thread::sleep_for(delay_);
    {
      const std::lock_guard lock(mutex_);
      --inFlight_[request.host];
    }
    answerAtOnce(request, writer);
  }

  void answerAtOnce(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    localweb::Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if (request.host == kSlowHome) {
      response.body = "<html><body><h2>友情链接</h2>\n";
      for (int i = 1; i <= partners_; ++i) {
        response.body +=
            "<a href=\"http://partner" + std::to_string(i) + ".slow.example/\">伙伴" + std::to_string(i) + "</a>\n";
      }
      response.body += "</body></html>";
    } else if (request.host == "baidu.slow.test") {
      response.body = "<p>抱歉，没有找到与此相关的网页。</p>";
    } else if (request.host == "google.slow.test") {
      response.body = "<p>找不到和您的查询相符的内容。</p>";
    } else if (request.host == "prcode.slow.test") {
      response.body = "http://prcode.slow.test/pr0.html";
    } else if (request.path == "/") {
      response.body = "<p>友情链接：<a href=\"http://www." + std::string(kSlowHome) + "/\">首页</a></p>";
    } else {
      response.status = 404;
      response.reason = "Not Found";
    }
    writer.send(response);
  }

  const int partners_;
  const std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::map<std::string, std::vector<Clock::time_point>> asked_;
  std::map<std::string, int> inFlight_;
  std::map<std::string, int> mostInFlight_;
  bool searchesHeld_ = false;
  std::condition_variable released_;
  bool pagesWaitForRobots_ = false;
  std::set<std::string> robotsAsked_;
  int pagesBesideRobots_ = 0;
  std::condition_variable robotsCame_;
  localweb::LocalWebServer server_;  // last: stops before what it reads goes
};

// Only what a run's clock changes: the time each fetch took, the date, and
// whether the sample web's one dropped first connection was met by a fresh
// connection (a retry of ours) or by a reused one (which curl makes again
// by itself), which hangs on which connection a page had open before.
Json withoutTimes(Json json) {
  if (json.is_object()) {
    for (const char* key : {"elapsedMilliseconds", "milliseconds", "auditedAt", "jobs", "retried"}) json.erase(key);
    for (auto& [key, value] : json.items()) value = withoutTimes(value);
  } else if (json.is_array()) {
    for (Json& value : json) value = withoutTimes(value);
  }
  return json;
}

class ScaleOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEVRAK_SKIP_WITHOUT_REDIS();
    redis_.emplace();
  }

  // The children's environment for a web at origin whose search stand-ins
  // are under suffix.
  void useWeb(const std::string& origin, const std::string& suffix, const std::string& authorityPem = "") {
    environment_ = {{"XDG_DATA_HOME", data_.path().string()},
                    {"TEVRAK_HISTORY", (data_.path() / "history.sqlite").string()},
                    {"http_proxy", origin},
                    {"https_proxy", origin},
                    {"TEVRAK_CA_PEM", authorityPem},
                    {"no_proxy", ""},
                    {"NO_PROXY", ""},
                    {"TEVRAK_BAIDU_HOST", "baidu." + suffix},
                    {"TEVRAK_GOOGLE_HOST", "google." + suffix},
                    {"TEVRAK_PR_HOST", "prcode." + suffix},
                    {"TEVRAK_REDIS", ""},
                    {"LANGUAGE", ""},
                    {"LC_ALL", ""},
                    {"LANG", "C.UTF-8"},
                    {"XDG_CONFIG_HOME", "/nonexistent"}};
  }

  std::unique_ptr<RunningProcess> startWorker(const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"worker", "--redis", redis_->url(),   "--name", name,
                                       "--jobs", "4",       "--claim-after", "1"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto worker = std::make_unique<RunningProcess>(tevrakProgram(), arguments, environment_);
    EXPECT_TRUE(worker->waitForErrors("taking tasks from", 20s)) << name;
    return worker;
  }

  std::vector<std::unique_ptr<RunningProcess>> startWorkers(std::vector<std::string> extra = {}, int count = 3) {
    std::vector<std::unique_ptr<RunningProcess>> workers;
    for (int i = 1; i <= count; ++i) workers.push_back(startWorker("w" + std::to_string(i), extra));
    return workers;
  }

  std::unique_ptr<RunningProcess> startAudit(const std::string& domain, std::vector<std::string> extra = {},
                                             const std::string& format = "--json") {
    std::vector<std::string> arguments{"audit", domain, format, "--fail-on", "none", "--redis", redis_->url()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return std::make_unique<RunningProcess>(tevrakProgram(), arguments, environment_);
  }

  // Whether the worker's threads (consumers "NAME/i") hold claimed tasks
  // not yet answered, asked until they do or the time is up.
  bool waitUntilHolding(const std::string& worker, std::chrono::milliseconds limit) {
    ConnectionOptions options;
    options.url = parseRedisUrl(redis_->url());
    options.wait = 5s;
    RedisConnection connection(options);
    const auto deadline = Clock::now() + limit;
    do {
      for (const char* lane : kLanes) {
        const auto pending = connection.command({"XPENDING", taskStream(lane), kWorkerGroup});
        const auto consumers = pending.view()[3];
        for (std::size_t i = 0; i < consumers.size(); ++i) {
          if (consumers[i][0].text().starts_with(worker + "/") && consumers[i][1].text() != "0") return true;
        }
      }
      std::this_thread::sleep_for(5ms);
    } while (Clock::now() < deadline);
    return false;
  }

  // What the run left in Redis once it is done.
  void expectNothingLeft() {
    ConnectionOptions options;
    options.url = parseRedisUrl(redis_->url());
    options.wait = 5s;
    RedisConnection connection(options);
    EXPECT_EQ(connection.command({"KEYS", "tevrak:run:*"}).view().size(), 0u);
    for (const char* lane : kLanes)
      EXPECT_EQ(connection.command({"XLEN", taskStream(lane)}).view().integer(), 0) << lane;
  }

  static void expectEveryPartnerOnceAndOk(const Json& audit, int partners) {
    ASSERT_EQ(audit["partners"].size(), static_cast<std::size_t>(partners));
    std::set<int> indexes;
    for (const Json& partner : audit["partners"]) {
      indexes.insert(partner["index"].get<int>());
      EXPECT_EQ(partner["verdict"], "ok") << partner.dump();
    }
    EXPECT_EQ(indexes.size(), static_cast<std::size_t>(partners));
    EXPECT_FALSE(audit["interrupted"].get<bool>());
  }

  const testing::TemporaryFolder data_{"scale-out"};
  std::optional<testing::RedisServer> redis_;
  std::vector<std::pair<std::string, std::string>> environment_;
};

TEST_F(ScaleOutTest, ThreeWorkersGiveTheRowsOfALocalAudit) {
  // A web for each audit: some routes answer their first request otherwise.
  const auto sampleWeb = [] {
    return std::make_unique<localweb::SampleWebServer>(
        localweb::SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt"));
  };
  auto web = sampleWeb();
  useWeb(web->origin(), "sample.test", web->authorityPem());
  testing::ProcessOptions options;
  options.environment = environment_;
  const auto local = testing::runProcess(
      tevrakProgram(),
      {"audit", "chayuan.example", "--json", "--fail-on", "none", "--db", (data_.path() / "local.sqlite").string()},
      options);
  ASSERT_EQ(local.exitCode, 0) << local.errors;

  web = sampleWeb();
  useWeb(web->origin(), "sample.test", web->authorityPem());
  const auto workers = startWorkers();
  const auto audit = startAudit("chayuan.example");
  const auto remote = audit->finish(60s);
  ASSERT_EQ(remote.exitCode, 0) << remote.errors;
  const Json localJson = Json::parse(local.output);
  const Json remoteJson = Json::parse(remote.output);
  // The differences, as a JSON patch from the local rows to the remote ones.
  EXPECT_EQ(Json::diff(withoutTimes(localJson["partners"]), withoutTimes(remoteJson["partners"])), Json::array());
  EXPECT_EQ(remoteJson["summary"], localJson["summary"]);
  const std::string partners = std::to_string(remoteJson["partners"].size());
  EXPECT_NE(remote.errors.find("[" + partners + "/" + partners + "] "), std::string::npos) << remote.errors;
  EXPECT_NE(remote.errors.find("recorded in "), std::string::npos) << remote.errors;
  expectNothingLeft();

  // SIGTERM: the workers finish and leave.
  for (const auto& worker : workers) worker->signal(SIGTERM);
  for (const auto& worker : workers) {
    const auto result = worker->finish(20s);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("stopped after"), std::string::npos) << result.errors;
  }
}

TEST_F(ScaleOutTest, AWorkerKilledMidRunLosesNoPartnerAndDoublesNone) {
  SlowWeb web(36, 200ms);
  useWeb(web.origin(), "slow.test");
  auto workers = startWorkers();
  // Rows as JSON lines, each written as it is complete: a row assembled
  // twice would show.
  const auto audit = startAudit(kSlowHome, {}, "--jsonl");
  ASSERT_TRUE(audit->waitForErrors("[3/36]", 30s));
  // Killed while it holds tasks, so that there is something to take over.
  ASSERT_TRUE(waitUntilHolding("w1", 30s)) << "w1 never held a task";
  const auto killedAt = Clock::now();
  workers[0]->signal(SIGKILL);
  const auto result = audit->finish(60s);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  Json rows = Json::array();
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) rows.push_back(Json::parse(line));
  expectEveryPartnerOnceAndOk(Json{{"partners", rows}, {"interrupted", false}}, 36);
  // Claimed after one second, answered within the time-outs.
  EXPECT_LT(Clock::now() - killedAt, 40s);
  EXPECT_EQ(workers[0]->finish(5s).exitCode, -1);
  expectNothingLeft();
  // The killed worker's tasks in hand were taken over.
  std::size_t takenOver = 0;
  for (std::size_t i = 1; i < workers.size(); ++i) {
    workers[i]->signal(SIGTERM);
    const auto stopped = workers[i]->finish(20s);
    const std::size_t at = stopped.errors.find(" tasks (");
    ASSERT_NE(at, std::string::npos) << stopped.errors;
    takenOver += std::stoul(stopped.errors.substr(at + 8));
  }
  EXPECT_GT(takenOver, 0u);
}

TEST_F(ScaleOutTest, RedisRestartedMidRunAndRedisGoneForGood) {
  SlowWeb web(24, 200ms);
  useWeb(web.origin(), "slow.test");
  auto workers = startWorkers({"--redis-wait", "5"});
  {
    const auto audit = startAudit(kSlowHome, {"--redis-wait", "5"});
    ASSERT_TRUE(audit->waitForErrors("[3/24]", 30s));
    redis_->stop();
    std::this_thread::sleep_for(1s);
    redis_->start();
    const auto result = audit->finish(60s);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    expectEveryPartnerOnceAndOk(Json::parse(result.output), 24);
    EXPECT_NE(result.errors.find("connected again"), std::string::npos) << result.errors;
  }
  {
    const auto audit = startAudit(kSlowHome, {"--redis-wait", "2"});
    ASSERT_TRUE(audit->waitForErrors("[3/24]", 30s));
    redis_->stop();
    const auto result = audit->finish(60s);
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_NE(result.errors.find("did not answer for 2 s"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("partners were not checked"), std::string::npos) << result.errors;
    // What is reported was checked; the rest is listed as not checked.
    const Json json = Json::parse(result.output);
    EXPECT_TRUE(json["interrupted"].get<bool>());
    EXPECT_LT(json["partners"].size(), 24u);
    for (const Json& partner : json["partners"]) EXPECT_EQ(partner["verdict"], "ok") << partner.dump();
  }
  for (const auto& worker : workers) {
    const auto result = worker->finish(30s);
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_NE(result.errors.find("did not answer for 5 s"), std::string::npos) << result.errors;
  }
}

TEST_F(ScaleOutTest, ThePaceHoldsAcrossWorkers) {
  SlowWeb web(8, 0ms);
  useWeb(web.origin(), "slow.test");
  const auto workers = startWorkers();
  const auto started = Clock::now();
  const auto result = startAudit(kSlowHome, {"--pace", "150"})->finish(60s);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectEveryPartnerOnceAndOk(Json::parse(result.output), 8);
  // baidu and kz for each partner: sixteen queries, 150 ms apart however
  // many workers ask. Tasks wait for their turn longer than claim-after,
  // and none is taken over and asked twice: their workers keep them.
  // The i-th query cannot reach the service before i slots have passed
  // since the audit started; load only delays a query past its slot.
  const auto asked = web.asked("baidu.slow.test");
  ASSERT_EQ(asked.size(), 16u);
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_GE(asked[i] - started, static_cast<int>(i) * 150ms) << i;

  // Each worker on its own pace: with a pace of 20 s, a shared pace lets
  // one query through in 15 s, while workers on their own each ask at once.
  const std::size_t before = web.asked("baidu.slow.test").size();
  const auto apart = startAudit(kSlowHome, {"--pace", "20000", "--pace-per-worker"});
  const auto deadline = Clock::now() + 15s;
  while (web.asked("baidu.slow.test").size() < before + 2 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_GE(web.asked("baidu.slow.test").size(), before + 2);
}

// Four workers of four threads each could ask a search service sixteen
// times at once; the run's bound holds over all of them, as a local audit's
// lane holds it.
TEST_F(ScaleOutTest, TheBoundOnQueriesInFlightHoldsAcrossWorkers) {
  SlowWeb web(24, 100ms);
  useWeb(web.origin(), "slow.test");
  const auto workers = startWorkers({}, 4);
  const auto result = startAudit(kSlowHome, {"--service-jobs", "2"})->finish(90s);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectEveryPartnerOnceAndOk(Json::parse(result.output), 24);
  EXPECT_EQ(web.asked("baidu.slow.test").size(), 48u);
  for (const char* service : {"baidu.slow.test", "google.slow.test", "prcode.slow.test"}) {
    EXPECT_LE(web.mostInFlight(service), 2) << service;
  }
  expectNothingLeft();
}

// A worker's page fetches have a lane of their own: with every query held
// at the search stand-ins, its threads for pages still fetch every partner
// page, as a local audit's do.
TEST_F(ScaleOutTest, PageFetchesGoOnWhileTheSearchServicesHoldTheirAnswers) {
  constexpr int kPartners = 12;
  SlowWeb web(kPartners, 0ms);
  useWeb(web.origin(), "slow.test");
  web.holdSearches();
  const auto workers = startWorkers({}, 1);
  const auto audit = startAudit(kSlowHome, {"--service-jobs", "1"});
  const auto fetchedPages = [&web] {
    int fetched = 0;
    for (int i = 1; i <= kPartners; ++i)
      fetched += web.asked("partner" + std::to_string(i) + ".slow.example").empty() ? 0 : 1;
    return fetched;
  };
  const std::vector<std::string> services{"baidu.slow.test", "google.slow.test", "prcode.slow.test"};
  const auto everyServiceAsked = [&] {
    return std::all_of(services.begin(), services.end(),
                       [&](const std::string& host) { return !web.asked(host).empty(); });
  };
  const auto deadline = Clock::now() + 30s;
  while ((fetchedPages() < kPartners || !everyServiceAsked()) && Clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(fetchedPages(), kPartners);
  // One query held at each service, the others waiting for its slot.
  for (const std::string& host : services) EXPECT_EQ(web.asked(host).size(), 1u) << host;
  web.releaseSearches();
  const auto result = audit->finish(60s);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectEveryPartnerOnceAndOk(Json::parse(result.output), kPartners);
  for (const std::string& host : services) EXPECT_EQ(web.mostInFlight(host), 1) << host;
  expectNothingLeft();
}

// A worker fetches a partner's robots.txt beside its page, as a local
// audit does: each page, held until its robots.txt is asked for, sees it
// come while it waits.
TEST_F(ScaleOutTest, AWorkerFetchesRobotsTxtBesideItsPage) {
  constexpr int kPartners = 6;
  SlowWeb web(kPartners, 0ms);
  useWeb(web.origin(), "slow.test");
  web.holdPagesUntilRobots();
  const auto workers = startWorkers({}, 1);
  const auto audit = startAudit(kSlowHome, {});
  const auto result = audit->finish(60s);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectEveryPartnerOnceAndOk(Json::parse(result.output), kPartners);
  EXPECT_EQ(web.pagesBesideRobots(), kPartners);
  expectNothingLeft();
}

}  // namespace
}  // namespace tevrak::distributed

namespace tevrak::distributed {
namespace {

TEST(ScaleOutCommandTest, AnAddressThatCannotBeUsedIsAUsageErrorWithoutThePassword) {
  const testing::TemporaryFolder data("scale-out-usage");
  testing::ProcessOptions options;
  options.environment = {{"TEVRAK_HISTORY", (data.path() / "history.sqlite").string()},
                         {"XDG_CONFIG_HOME", "/nonexistent"},
                         {"TEVRAK_REDIS", ""}};
  const auto tls =
      testing::runProcess(tevrakProgram(), {"audit", "a.example", "--redis", "rediss://:hunter2@h:6380"}, options);
  EXPECT_EQ(tls.exitCode, 2) << tls.errors;
  EXPECT_NE(tls.errors.find("no TLS"), std::string::npos) << tls.errors;
  EXPECT_NE(tls.errors.find("rediss://***@h:6380"), std::string::npos) << tls.errors;
  const auto port = testing::runProcess(tevrakProgram(), {"worker", "--redis", "redis://:hunter2@h:0"}, options);
  EXPECT_EQ(port.exitCode, 2) << port.errors;
  EXPECT_NE(port.errors.find("port"), std::string::npos) << port.errors;
  for (const auto* result : {&tls, &port})
    EXPECT_EQ(result->errors.find("hunter2"), std::string::npos) << result->errors;
}

// A login that Redis refuses is set-up too: trying again would not help.
TEST(ScaleOutCommandTest, AWrongPasswordIsASetUpError) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server({"--requirepass", "hunter2"});
  const std::string url = "redis://:letmein@127.0.0.1:" + std::to_string(server.port());
  const testing::TemporaryFolder data("scale-out-login");
  testing::ProcessOptions options;
  options.environment = {{"TEVRAK_HISTORY", (data.path() / "history.sqlite").string()},
                         {"XDG_CONFIG_HOME", "/nonexistent"},
                         {"TEVRAK_REDIS", ""}};
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"audit", "a.example", "--redis", url},
                                                    std::vector<std::string>{"worker", "--redis", url}}) {
    const auto result = testing::runProcess(tevrakProgram(), arguments, options);
    EXPECT_EQ(result.exitCode, 2) << arguments[0] << ": " << result.errors;
    EXPECT_NE(result.errors.find("refused the login"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("letmein"), std::string::npos) << result.errors;
  }
}

}  // namespace
}  // namespace tevrak::distributed
