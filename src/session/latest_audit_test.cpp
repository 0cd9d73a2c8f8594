/*
 * Records a few audits in a temporary history and looks them up by site text, then checks that a
 * lookup in a missing history fails and leaves no file behind.
 */
#include "session/latest_audit.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"
#include "history/history_store.h"
#include "testing/temporary_folder.h"

namespace tevrak::session {
namespace {

// The audit lasts 1000 ms; tests tell records apart by their start.
history::AuditRecord auditOf(const std::string& domain, history::Milliseconds started) {
  history::AuditRecord audit;
  audit.domain = domain;
  audit.started = started;
  audit.ended = started + 1000;
  return audit;
}

std::string errorOf(std::string_view site, const std::string& databaseFile) {
  try {
    latestAuditOf(site, databaseFile);
  } catch (const automation::AutomationError& error) {
    return error.description();
  }
  return "";
}

TEST(LatestAuditTest, TheSiteAsTypedFindsItsLatestAudit) {
  const testing::TemporaryFolder folder("latest");
  const std::string file = (folder.path() / "history.sqlite").string();
  {
    // The block closes the writing store before latestAuditOf opens the same file.
    history::HistoryStore store = history::HistoryStore::open(file);
    for (history::AuditRecord audit :
         {auditOf("a.example", 1000), auditOf("a.example", 3000), auditOf("b.example", 5000)})
      store.record(audit, 0);
  }
  // The URL is reduced to a.example, whose audits start at 1000 and 3000; the later one wins, and
  // 5000 belongs to another site.
  EXPECT_EQ(latestAuditOf("http://A.example/index.html", file).started, 3000);
  EXPECT_EQ(latestAuditOf("b.example", file).started, 5000);
  EXPECT_EQ(errorOf("c.example", file), "no audit of c.example in the history");
}

TEST(LatestAuditTest, AMissingHistoryIsNotCreated) {
  const testing::TemporaryFolder folder("latest");
  const std::filesystem::path file = folder.path() / "history.sqlite";
  // The message goes on with the path, so its start alone is compared.
  EXPECT_TRUE(errorOf("a.example", file.string()).starts_with("no audit history at "))
      << errorOf("a.example", file.string());
  // Checked after the failed lookups, which must not have created the file on opening it.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tevrak::session
