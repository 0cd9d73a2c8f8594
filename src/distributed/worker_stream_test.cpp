// The worker and the audit's runner each against a redis-server of the
// test's own, with the other side played by hand, so that the cases that
// are rare in a real run (a task delivered again and again, a result that
// comes twice, a task from a newer audit) happen every time.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "automation/automation_error.h"
#include "distributed/redis_connection.h"
#include "distributed/redis_keys.h"
#include "distributed/redis_task_runner.h"
#include "distributed/redis_worker.h"
#include "distributed/task_payload.h"
#include "testing/redis_server.h"
#include "testing/redis_test.h"

namespace tevrak::distributed {
namespace {

using namespace std::chrono_literals;
using audit::MetricAnswer;
using audit::MetricMethod;
using audit::MetricTask;

// Every task of these cases is a PR query, which the PR lane reads.
const std::string kPrStream = taskStream("pr");

std::string addTask(RedisConnection& redis, const std::string& payload) {
  return std::string(redis.command({"XADD", kPrStream, "*", kTaskField, payload}).view().text());
}

std::vector<TaskResult> resultsOf(RedisConnection& redis, const std::string& run) {
  std::vector<TaskResult> results;
  const RedisReply reply = redis.command({"XRANGE", resultStream(run), "-", "+"});
  for (std::size_t i = 0; i < reply.view().size(); ++i) {
    results.push_back(decodeResult(reply.view()[i][1][1].text()));
  }
  return results;
}

TEST(WorkerStreamTest, RefusesTasksItMustNotRunAndDropsThoseOfGoneRuns) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server;
  RedisConnection redis(testing::redisOptionsFor(server));
  redis.command({"SET", runKey("r1"), "1", "EX", "60"});
  redis.command({"XGROUP", "CREATE", kPrStream, kWorkerGroup, "0", "MKSTREAM"});
  // Taken three times by workers that never answered.
  const std::string lost = addTask(redis, encodeTask({"r1", "r1:m0", {}, MetricTask{MetricMethod::Pr, "a.example"}}));
  redis.command({"XREADGROUP", "GROUP", kWorkerGroup, "ghost", "COUNT", "1", "STREAMS", kPrStream, ">"});
  for (int i = 0; i < 2; ++i) redis.command({"XCLAIM", kPrStream, kWorkerGroup, "ghost", "0", lost});
  nlohmann::json newer =
      nlohmann::json::parse(encodeTask({"r1", "r1:m1", {}, MetricTask{MetricMethod::Pr, "b.example"}}));
  newer["v"] = kPayloadVersion + 1;
  newer["kind"] = "something new";
  addTask(redis, newer.dump());
  addTask(redis, encodeTask({"gone", "gone:m0", {}, MetricTask{MetricMethod::Pr, "c.example"}}));
  addTask(redis, "not json");

  WorkerOptions options;
  options.connection = testing::redisOptionsFor(server);
  std::vector<std::string> log;
  std::mutex logMutex;
  options.connection.log = [&](const std::string& text) {
    const std::lock_guard lock(logMutex);
    log.push_back(text);
  };
  options.jobs = 2;
  options.name = "w";
  options.claimAfter = 100ms;
  std::atomic<bool> stop{false};
  WorkerSummary summary;
  std::jthread worker([&] {
    const host::WebApplication application;
    summary = runWorker(application, options, [&] { return stop.load(); });
  });
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline &&
         (resultsOf(redis, "r1").size() < 2 || redis.command({"XLEN", kPrStream}).view().integer() > 0)) {
    std::this_thread::sleep_for(50ms);
  }
  stop = true;
  worker.join();

  std::map<std::string, std::string> failures;
  for (const TaskResult& result : resultsOf(redis, "r1")) {
    ASSERT_TRUE(std::holds_alternative<audit::CallFailure>(result.outcome)) << result.id;
    failures[result.id] = std::get<audit::CallFailure>(result.outcome).description;
  }
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures["r1:m0"].find("in 3 deliveries"), std::string::npos) << failures["r1:m0"];
  EXPECT_NE(failures["r1:m1"].find("upgrade the worker"), std::string::npos) << failures["r1:m1"];
  EXPECT_EQ(summary.refused, 2u);
  EXPECT_EQ(summary.tasks, 0u);
  // Every task acknowledged and deleted, the gone run's and the unreadable one too.
  EXPECT_EQ(redis.command({"XLEN", kPrStream}).view().integer(), 0);
  EXPECT_EQ(redis.command({"XPENDING", kPrStream, kWorkerGroup}).view()[0].integer(), 0);
  EXPECT_EQ(redis.command({"EXISTS", resultStream("gone")}).view().integer(), 0);
  // The worker left: no heartbeat and none of its consumers.
  EXPECT_EQ(redis.command({"EXISTS", workerKey("w")}).view().integer(), 0);
  const RedisReply consumers = redis.command({"XINFO", "CONSUMERS", kPrStream, kWorkerGroup});
  EXPECT_EQ(consumers.view().size(), 1u);  // the ghost
  const std::lock_guard lock(logMutex);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("upgrade the worker") != std::string::npos; }),
            1);
}

// The runner's side: a worker played by hand answers each task twice.
TEST(WorkerStreamTest, TheRunnerHandsEachAnswerOverOnceAndLeavesNothingBehind) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server;
  RedisConnection redis(testing::redisOptionsFor(server));
  RedisRunOptions options;
  options.connection = testing::redisOptionsFor(server);
  RedisTaskRunner runner(options);
  std::map<std::string, int> answers;
  for (const char* host : {"a.example", "b.example", "c.example"}) {
    runner.submit(MetricTask{MetricMethod::Baidu, host}, [&answers, host = std::string(host)](MetricAnswer answer) {
      answers[host + "=" + answer.value.value_or("?")]++;
    });
  }
  std::jthread audit([&] { runner.finish({}); });
  std::size_t answered = 0;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (answered < 3 && std::chrono::steady_clock::now() < deadline) {
    const RedisReply reply = redis.tryCommand({"XREADGROUP", "GROUP", kWorkerGroup, "hand", "COUNT", "10", "BLOCK",
                                               "200", "STREAMS", taskStream("baidu"), ">"});
    if (reply.isError() || reply.view().isNil()) continue;
    const ReplyView entries = reply.view()[0][1];
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const TaskEnvelope task = decodeTask(entries[i][1][1].text());
      MetricAnswer answer;
      answer.value = std::get<MetricTask>(task.task).host.substr(0, 1);
      // Both copies at once: once the last task is answered the runner
      // removes the run's keys, and a copy written after that would make
      // the result stream again.
      redis.command({"MULTI"});
      for (int twice = 0; twice < 2; ++twice) {
        redis.command({"XADD", resultStream(task.run), "*", kResultField, encodeResult({task.id, answer})});
      }
      redis.command({"EXEC"});
      ++answered;
    }
  }
  audit.join();
  EXPECT_EQ(answers, (std::map<std::string, int>{{"a.example=a", 1}, {"b.example=b", 1}, {"c.example=c", 1}}));
  EXPECT_FALSE(runner.failure());
  EXPECT_EQ(runner.statistics().answered, 3u);
  EXPECT_GE(runner.statistics().duplicates, 2u);
  // The run's keys are gone once it is done.
  const RedisReply keys = redis.command({"KEYS", "tevrak:run:*"});
  EXPECT_EQ(keys.view().size(), 0u);
}

}  // namespace
}  // namespace tevrak::distributed
