/*
 * Checks how server options are settled before a request is served: a schedule merged from a
 * settings file and the command line, a cap on audits that follows from the number of request
 * workers, and the refusal of a store address. The server tests start from one helper that builds
 * small options and writes log lines into the caller's vector, so the message can be checked along
 * with the value.
 */
#include "web/audit_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "automation/automation_error.h"
#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak::web {
namespace {

TEST(AuditServerTest, TheScheduleOfTheSettingsFileYieldsToTheCommandLine) {
  const testing::TemporaryFolder folder("schedule");
  const std::filesystem::path file = folder.path() / "config.toml";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(file) << "jobs = 4\n"
                         "[[schedule]]\nsite = \"a.example\"\nevery = \"24h\"\nat = \"03:00\"\n"
                         "[[schedule]]\nsite = \"b.example\"\nevery = \"7d\"\n";
  // a.example comes from the file alone, b.example is in both and must take 15m over 7d, and
  // c.example is new: three entries, not four.
  const std::vector<ScheduleEntry> entries = scheduleOf(file.string(), {"b.example,15m", "c.example,90s"});
  ASSERT_EQ(entries.size(), 3u);
  std::map<std::string, std::chrono::seconds> every;
  for (const ScheduleEntry& entry : entries) every[entry.site] = entry.every;
  EXPECT_EQ(every["a.example"], std::chrono::hours(24));
  EXPECT_EQ(every["b.example"], std::chrono::minutes(15));
  EXPECT_EQ(every["c.example"], std::chrono::seconds(90));

  // Opening without append empties the file first, so the earlier entries are gone.
  std::ofstream(file) << "[[schedule]]\nsite = \"a.example\"\n";
  try {
    scheduleOf(file.string(), {});
    ADD_FAILURE() << "a schedule without every was taken";
  } catch (const automation::AutomationError& error) {
    EXPECT_NE(error.description().find(file.string() + ": each schedule needs a site and every"), std::string::npos)
        << error.description();
  }
}

AuditServerOptions smallServer(std::vector<std::string>& log) {
  AuditServerOptions options;
  options.serve.listen = {"127.0.0.1", 0};
  options.serve.jobs = 3;
  options.serve.pages = testing::sourceDirectory() / "samplepages";
  options.audits.pageFolder = testing::sourceDirectory() / "webpage";
  // Holds a reference: the vector must outlive the options and a server made from them.
  options.log = [&log](const std::string& line) { log.push_back(line); };
  return options;
}

// Each audit holds a request worker while it streams: one stays free for
// the page, the API and the answers that say no.
TEST(AuditServerTest, AuditsLeaveOneRequestWorkerFree) {
  std::vector<std::string> log;
  AuditServerOptions options = smallServer(log);
  options.audits.maxAudits = 8;
  const AuditServer server(std::move(options));
  // Three workers less the free one leave two, so the eight asked for come down to 2.
  EXPECT_EQ(server.options().audits.maxAudits, 2u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "serve: 2 audits at once, since each holds one of the 3 request workers (--jobs)");
  EXPECT_EQ(server.scheduled(), nullptr);

  log.clear();
  AuditServerOptions within = smallServer(log);
  within.audits.maxAudits = 2;
  EXPECT_EQ(AuditServer(std::move(within)).options().audits.maxAudits, 2u);
  EXPECT_TRUE(log.empty());
}

TEST(AuditServerTest, AStoreThatCannotBeUsedStopsItBeforeItListens) {
  std::vector<std::string> log;
  AuditServerOptions options = smallServer(log);
  options.store = "http://not-redis.example/";
  EXPECT_THROW(AuditServer{std::move(options)}, automation::AutomationError);
}

}  // namespace
}  // namespace tevrak::web
