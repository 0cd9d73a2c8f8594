/*
 * Checks the order and trimming of the gathered site texts against real files in a temporary
 * folder, and the exact error messages through errorOf.
 */
#include "session/batch_input.h"

#include <gtest/gtest.h>

#include <fstream>

#include "automation/automation_error.h"
#include "testing/temporary_folder.h"

namespace tevrak::session {
namespace {

using Sites = std::vector<std::string>;

// Gives "" when nothing is thrown, so a comparison with an expected message also fails if the call
// succeeds.
std::string errorOf(const Sites& sites, const std::string& batchFile) {
  try {
    siteTextsOf(sites, batchFile);
  } catch (const automation::AutomationError& error) {
    return error.description();
  }
  return "";
}

TEST(SiteTextsTest, TheCommandLinesSitesComeFirstThenTheBatchFilesLines) {
  const testing::TemporaryFolder folder("batch");
  const std::filesystem::path file = folder.path() / "sites.txt";
  // The unnamed stream closes at the end of the statement, so the text is on disk before it is
  // read. It mixes a CRLF end, a trailing comment, a blank line, a comment line and an indent.
  std::ofstream(file) << "b.example  # the second\r\n\n# none\n  c.example\n";
  EXPECT_EQ(siteTextsOf({"a.example"}, file.string()), (Sites{"a.example", "b.example", "c.example"}));
  EXPECT_EQ(siteTextsOf({}, file.string()), (Sites{"b.example", "c.example"}));
  EXPECT_EQ(siteTextsOf({"a.example"}, ""), (Sites{"a.example"}));
}

TEST(SiteTextsTest, NoSiteOrAnUnreadableBatchFileIsAUsageError) {
  const testing::TemporaryFolder folder("batch");
  const std::filesystem::path comments = folder.path() / "comments.txt";
  std::ofstream(comments) << "# nothing yet\n";
  const std::string missing = (folder.path() / "missing.txt").string();
  EXPECT_EQ(errorOf({}, ""), "no site to audit (give DOMAIN or --batch FILE)");
  EXPECT_EQ(errorOf({}, comments.string()), "no site to audit (give DOMAIN or --batch FILE)");
  // A site on the command line does not excuse a batch file that cannot be opened.
  EXPECT_EQ(errorOf({"a.example"}, missing), "--batch: cannot read " + missing);
}

}  // namespace
}  // namespace tevrak::session
