/*
 * Checks how settings from a file and from the command line combine, and what request comes of
 * them. The first two tests merge the same full config into options without and with given names,
 * so the difference between them is the precedence rule. The third skips the merge and fills the
 * options by hand.
 */
#include "session/audit_options.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"

namespace tevrak::session {
namespace {

// Sets each field but the ledger. Values such as pace 250 and order "page" differ from what
// AuditOptions starts with, so a setting that the merge skipped would show.
AuditConfig everySetting() {
  AuditConfig config;
  config.jobs = 7;
  config.serviceJobs = 3;
  config.maxPage = 2;
  config.pace = 250;
  config.farm = 40;
  config.retries = 0;
  config.timeout = 2.5;
  config.order = "page";
  config.userAgent = "from the file";
  config.httpOnly = true;
  config.failOn = std::vector<std::string>{"failed"};
  config.lang = "zh";
  config.ignore = {"file.example"};
  return config;
}

TEST(AuditOptionsTest, TheSettingsFileFillsInWhatTheCommandLineLeftOut) {
  AuditOptions options;
  options.request.ignoredHosts = {"given.example"};
  mergeAuditConfig(everySetting(), options);
  EXPECT_EQ(options.request.jobs, 7u);
  EXPECT_EQ(options.request.serviceJobs, 3u);
  EXPECT_EQ(options.maxPageMiB, 2u);
  EXPECT_EQ(options.paceMilliseconds, 250u);
  EXPECT_EQ(options.request.rules.farmLimit, 40u);
  // Zero in the file is a set value and must be copied, unlike an absent key.
  EXPECT_EQ(options.request.retry.retries, 0u);
  EXPECT_EQ(options.timeoutSeconds, 2.5);
  EXPECT_EQ(options.order, "page");
  EXPECT_EQ(options.request.retry.userAgent, "from the file");
  EXPECT_TRUE(options.request.httpOnly);
  EXPECT_EQ(options.failOn, std::vector<std::string>{"failed"});
  EXPECT_EQ(options.language, report::ReportLanguage::Chinese);
  // Both ignore lists count.
  EXPECT_EQ(options.request.ignoredHosts, (std::vector<std::string>{"given.example", "file.example"}));
}

TEST(AuditOptionsTest, AnOptionGivenOnTheCommandLineWins) {
  AuditOptions options;
  options.request.jobs = 5;
  options.maxPageMiB = 9;
  options.request.rules.farmLimit = 300;
  options.order = "verdict";
  // These names are what protects the values above; without them the merge would overwrite the
  // values, however they were set.
  options.given = {"--jobs", "--max-page", "--farm", "--order", "--lang"};
  mergeAuditConfig(everySetting(), options);
  EXPECT_EQ(options.request.jobs, 5u);
  EXPECT_EQ(options.maxPageMiB, 9u);
  EXPECT_EQ(options.request.rules.farmLimit, 300u);
  EXPECT_EQ(options.order, "verdict");
  // The file says "zh", but with --lang given the merge leaves the language empty.
  EXPECT_FALSE(options.language);
  // What was not given still comes from the file.
  EXPECT_EQ(options.paceMilliseconds, 250u);
}

TEST(AuditOptionsTest, TheRequestCarriesTheCapThePaceAndAMemoryBound) {
  AuditOptions options;
  options.request.jobs = 64;
  options.maxPageMiB = 8;
  options.memoryMiB = 80;  // two pages of 8 MiB per fetch: five fetches
  options.paceMilliseconds = 120;
  options.timeoutSeconds = 1.5;
  // Marks the cap as given, so that a TEVRAK_MAX_BODY in the environment of the test run cannot
  // clear it.
  options.given = {"--max-page"};
  std::vector<std::string> notes;
  const SessionRequest request = sessionRequestOf(options, {"a.example", "b.example"}, notes);
  EXPECT_EQ(request.settings.domain, "a.example");
  EXPECT_EQ(request.settings.maxPageBytes, std::uint64_t{8} << 20);
  EXPECT_EQ(request.settings.jobs, 5u);
  // ASSERT stops the test here if there is no note, before notes[0] is read.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("5 page fetches at once"), std::string::npos) << notes[0];
  EXPECT_EQ(request.settings.pace, std::chrono::milliseconds(120));
  EXPECT_EQ(request.settings.longestTimeout, std::chrono::milliseconds(1500));

  options.failOn = {"no-such-verdict"};
  EXPECT_THROW(sessionRequestOf(options, {"a.example"}, notes), automation::AutomationError);
}

}  // namespace
}  // namespace tevrak::session
