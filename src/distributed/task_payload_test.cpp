/*
 * Checks that tasks and results survive the trip through JSON, and that payloads a reader must not
 * act on raise AutomationError. The first case passes what an encoder wrote straight to the
 * matching decoder and compares fields. The second raises the version of a valid task, then feeds
 * broken texts to both decoders. It all works on strings, so no Redis server is needed.
 */
#include "distributed/task_payload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/automation_error.h"

namespace tevrak::distributed {
namespace {

using audit::CallFailure;
using audit::FetchOutcome;
using audit::MetricAnswer;
using audit::MetricMethod;
using audit::MetricTask;
using audit::PageAnswer;
using audit::PageTask;

TEST(TaskPayloadTest, TasksAndResultsComeBackAsTheyWent) {
  PageTask page;
  // Text outside ASCII and embedded quotes show that the encoder escapes and the decoder restores
  // them unchanged.
  page.link = {3, "https://茶.example/友链", "茶园 \"quoted\"", "茶.example", audit::LinkSource::Https};
  page.domains = {"a.example", "b.example"};
  page.retry.retries = 2;
  page.retry.userAgent = "Agent/1";
  // The settings are filled by position, in RunSettings' member order: pace 250 ms, pacePerWorker,
  // longestTimeout 3000 ms, serviceJobs 5. Reordering those members changes what this line means.
  TaskEnvelope envelope{
      "run1", "run1:p0", {std::chrono::milliseconds(250), true, std::chrono::milliseconds(3000), 5}, page};
  const TaskEnvelope read = decodeTask(encodeTask(envelope));
  EXPECT_EQ(read.run, "run1");
  EXPECT_EQ(read.id, "run1:p0");
  EXPECT_EQ(read.settings.pace.count(), 250);
  EXPECT_TRUE(read.settings.pacePerWorker);
  EXPECT_EQ(read.settings.longestTimeout, std::chrono::milliseconds(3000));
  EXPECT_EQ(read.settings.serviceJobs, 5u);
  const auto& readPage = std::get<PageTask>(read.task);
  EXPECT_EQ(readPage.link.address, page.link.address);
  EXPECT_EQ(readPage.link.anchorText, page.link.anchorText);
  EXPECT_EQ(readPage.link.source, audit::LinkSource::Https);
  EXPECT_EQ(readPage.domains, page.domains);
  EXPECT_EQ(readPage.retry.retries, 2u);
  EXPECT_EQ(readPage.retry.userAgent, "Agent/1");

  // Empty settings leave longestTimeout unset; it has to come back as absent, not as a timeout of
  // zero.
  const TaskEnvelope metric =
      decodeTask(encodeTask({"run1", "run1:m1", {}, MetricTask{MetricMethod::Guge, "h.example"}}));
  EXPECT_EQ(std::get<MetricTask>(metric.task).method, MetricMethod::Guge);
  EXPECT_FALSE(metric.settings.longestTimeout);

  PageAnswer answer;
  answer.fetch.outcome = FetchOutcome::RequestFailed;
  answer.fetch.failure = "Connection refused";
  answer.fetch.elapsed = std::chrono::milliseconds(17);
  answer.retried = true;
  answer.robotsForbids = {"Googlebot"};
  // 0x80004005 is 2147500037, above the largest signed 32-bit value (2147483647), so a decoder
  // that read the code as a signed int would not give it back.
  answer.failures.push_back(CallFailure{"getHTML2", 0x80004005, "bad"});
  // Only the second of the two judgments is filled, which shows that their order is kept and that
  // what is unset in the first does not pick up values from its neighbour.
  answer.judgments.resize(2);
  answer.judgments[1].backLink = true;
  answer.judgments[1].nofollow = "ugc";
  answer.judgments[1].backLinkText = "茶园网";
  const TaskResult result = decodeResult(encodeResult({"run1:p0", answer}));
  EXPECT_EQ(result.id, "run1:p0");
  const auto& readAnswer = std::get<PageAnswer>(result.outcome);
  EXPECT_EQ(readAnswer.fetch.outcome, FetchOutcome::RequestFailed);
  EXPECT_EQ(readAnswer.fetch.failure, "Connection refused");
  EXPECT_FALSE(readAnswer.fetch.httpStatus);
  EXPECT_EQ(readAnswer.fetch.elapsed.count(), 17);
  EXPECT_TRUE(readAnswer.retried);
  EXPECT_FALSE(readAnswer.outboundLinks);
  EXPECT_EQ(readAnswer.robotsForbids, answer.robotsForbids);
  ASSERT_EQ(readAnswer.failures.size(), 1u);
  EXPECT_EQ(readAnswer.failures[0].code, 0x80004005u);
  ASSERT_EQ(readAnswer.judgments.size(), 2u);
  EXPECT_FALSE(readAnswer.judgments[0].backLink);
  EXPECT_EQ(readAnswer.judgments[1].backLink, true);
  EXPECT_EQ(readAnswer.judgments[1].nofollow, "ugc");
  EXPECT_EQ(readAnswer.judgments[1].backLinkText, "茶园网");
  EXPECT_FALSE(readAnswer.judgments[0].backLinkText);

  MetricAnswer value;
  value.value = "2024-5-18";
  // std::get throws when the variant holds another alternative, so this also checks that the kind
  // of outcome was kept.
  EXPECT_EQ(std::get<MetricAnswer>(decodeResult(encodeResult({"m", value})).outcome).value, "2024-5-18");
  const auto failure = decodeResult(encodeResult({"m", CallFailure{"redis", 1, "gave up"}}));
  EXPECT_EQ(std::get<CallFailure>(failure.outcome).description, "gave up");
}

TEST(TaskPayloadTest, NewerAndMalformedPayloadsAreRefused) {
  // Starting from a valid task and changing only "v", here from 2 to 3, leaves the version as the
  // sole reason for decodeTask to refuse it.
  nlohmann::json newer = nlohmann::json::parse(encodeTask({"r", "r:m0", {}, MetricTask{MetricMethod::Pr, "h"}}));
  newer["v"] = kPayloadVersion + 1;
  // The header must stay readable at a newer version, since the run and id in it are what a worker
  // needs to answer the task with a failure.
  const TaskHeader header = readTaskHeader(newer.dump());
  EXPECT_EQ(header.version, kPayloadVersion + 1);
  EXPECT_EQ(header.id, "r:m0");
  // Caught by hand because the description is checked too: it has to tell the operator what to do.
  try {
    decodeTask(newer.dump());
    ADD_FAILURE() << "accepted";
  } catch (const automation::AutomationError& error) {
    EXPECT_NE(error.description().find("upgrade the worker"), std::string::npos) << error.description();
  }
  // Covers empty text, a wrong top-level type, missing members, a page task without its page, and
  // versions of the wrong type or range. 99999999999, for one, does not fit a 32-bit int.
  for (const char* text : {"", "[]", "{\"v\":1}", "{\"v\":1,\"run\":\"r\",\"id\":\"i\",\"kind\":\"page\"}",
                           "{\"v\":\"1\",\"run\":\"r\",\"id\":\"i\"}", "{\"v\":1,\"task\":\"t\",\"page\":{}}",
                           // numbers that are no int: refused, not converted
                           "{\"v\":1e21,\"run\":\"r\",\"id\":\"i\"}", "{\"v\":2.5,\"run\":\"r\",\"id\":\"i\"}",
                           "{\"v\":99999999999,\"run\":\"r\",\"id\":\"i\"}"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeTask(text), automation::AutomationError);
    EXPECT_THROW(decodeResult(text), automation::AutomationError);
  }
  // The header reader has to refuse such a version itself, because it runs before decodeTask.
  EXPECT_THROW(readTaskHeader("{\"v\":1e21,\"run\":\"r\",\"id\":\"i\"}"), automation::AutomationError);
}

}  // namespace
}  // namespace tevrak::distributed
