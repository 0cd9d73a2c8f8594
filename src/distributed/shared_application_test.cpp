// The application store kept in Redis: values that two servers share, read
// and written through the store as pages use it, and two `tevrak serve
// --store redis://...` processes serving one web application's state.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <limits>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "calljson/variant_json.h"
#include "distributed/redis_application_values.h"
#include "host/application_store.h"
#include "testing/process_runner.h"
#include "testing/redis_server.h"
#include "testing/redis_test.h"
#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace tevrak::distributed {
namespace {

using namespace std::chrono_literals;
using automation::Variant;

// Values are written through one store and read through the other, so a match can only come from
// the shared hash. The third set of values, under the name "blog", uses the same server and must
// see none of them.
TEST(SharedApplicationTest, TwoStoresOnOneHashSeeEachOthersValues) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer server;
  auto first = automation::makeObject<host::ApplicationStore>();
  auto second = automation::makeObject<host::ApplicationStore>();
  first->useValues(std::make_shared<RedisApplicationValues>(testing::redisOptionsFor(server), "shop"));
  second->useValues(std::make_shared<RedisApplicationValues>(testing::redisOptionsFor(server), "shop"));
  auto elsewhere = std::make_shared<RedisApplicationValues>(testing::redisOptionsFor(server), "blog");

  // The values are ones that text carries badly: quotes and non-ASCII characters, a zero byte, a
  // byte that is not UTF-8, and NaN and infinity, which JSON has no numbers for. The bytes need
  // their length of 3 given, as a C string would end at the leading zero.
  const Variant values[] = {Variant::int16(7),
                            Variant::int32(70000),
                            Variant("百度快照 \"x\""),
                            Variant::number(2.5),
                            Variant::boolean(true),
                            Variant::bytes(std::string("\0\x01\xff", 3)),
                            Variant::number(std::numeric_limits<double>::quiet_NaN()),
                            Variant::number(-std::numeric_limits<double>::infinity())};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const std::string name = "Value" + std::to_string(i);
    ASSERT_EQ(first->putValue(name, values[i]), automation::code::kOk);
    Variant read;
    // Written as "Value0" and asked for as "value0": the lookup must ignore case.
    ASSERT_EQ(second->getValue(automation::toLowerAscii(name), &read), automation::code::kOk);
    EXPECT_EQ(read.kind(), values[i].kind()) << name;
    if (read.kind() == automation::VariantKind::Double) {
      // NaN is not equal to itself: its text is.
      EXPECT_EQ(automation::toText(read), automation::toText(values[i])) << name;
    } else {
      EXPECT_EQ(calljson::variantToJson(read), calljson::variantToJson(values[i])) << name;
    }
  }
  EXPECT_TRUE(elsewhere->get("value0").isEmpty());
  const auto contents = second->contents();
  // Asserted rather than expected, because the next line indexes the first entry.
  ASSERT_EQ(contents.size(), std::size(values));
  // The listing gives the name as it was first written, not in lower case.
  EXPECT_EQ(contents[0].first, "Value0");

  // An object stays out, as in the local store; a value no store wrote is
  // an error of its own get.
  EXPECT_EQ(first->putValue("o", Variant(automation::Ref<automation::IDispatch>(first))),
            automation::code::kInvalidArgument);
  RedisConnection redis(testing::redisOptionsFor(server));
  // This writes straight into the hash behind "shop", past both stores, with text that cannot
  // parse as JSON.
  redis.command({"HSET", "tevrak:application:shop", "junk", "{not json"});
  Variant junk;
  EXPECT_EQ(second->getValue("junk", &junk), automation::code::kTypeMismatch);
  // The count is still eight, so neither the refused object nor the junk field is listed.
  EXPECT_EQ(second->contents().size(), std::size(values));
}

// Visits alternate between two processes and each must answer its own number. With separate state,
// visit 2 would answer 1.
TEST(SharedApplicationTest, TwoServersShareOneApplicationsState) {
  TEVRAK_SKIP_WITHOUT_REDIS();
  testing::RedisServer redis;
  const testing::TemporaryFolder pages("shared-pages");
  // The page writes 'hits' and reads 'HITS', and the fallback to 0 makes the first visit answer 1.
  // The temporary stream closes the file at the end of this statement, before a server starts.
  std::ofstream(pages.path() / "hits.page", std::ios::binary)
      << "<% Application.Value('hits', (Application('HITS') || 0) + 1) %><%= Application('hits') %>";
  std::vector<std::unique_ptr<testing::RunningProcess>> servers;
  std::vector<int> ports;
  // Port 0 lets the system pick a free port for each server, so the real one has to be learned
  // from the running process.
  for (int i = 0; i < 2; ++i) {
    servers.push_back(std::make_unique<testing::RunningProcess>(
        testing::tevrakProgram(),
        std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--pages", pages.path().string(), "--store",
                                 redis.url(), "--application", "counter"},
        std::vector<std::pair<std::string, std::string>>{}));
    const auto port = servers.back()->waitForListeningPort(30s);
    ASSERT_TRUE(port) << "serve did not start:\n" << servers.back()->errors();
    ports.push_back(*port);
  }
  // One visitor after another, each sent to the other server.
  for (int visit = 1; visit <= 6; ++visit) {
    // Visit 1 goes to the second server and visit 2 to the first. Each answer is awaited before
    // the next visit, so the increments do not overlap.
    httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(visit % 2)]);
    client.set_read_timeout(30s);
    const auto response = client.Get("/hits.page");
    ASSERT_TRUE(response) << visit;
    EXPECT_EQ(response->body, std::to_string(visit)) << response->status;
  }
  for (const auto& server : servers) {
    // A termination signal must end in exit code 0, not in death by the signal.
    server->signal(SIGTERM);
    const auto result = server->finish(20s);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("kept in " + redis.url()), std::string::npos) << result.errors;
  }
}

}  // namespace
}  // namespace tevrak::distributed
