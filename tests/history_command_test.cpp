// The audit history as a webmaster meets it: audits of a sample web that
// changes between them, `tevrak history` and `tevrak diff`, and the
// history file kept whole whatever happens to the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "localweb/local_web_server.h"
#include "localweb/sample_web_server.h"
#include "localweb/sample_web_state.h"
#include "report/display_width.h"
#include "testing/process_runner.h"
#include "testing/running_process.h"
#include "testing/temporary_folder.h"

namespace tevrak::tools {
namespace {

namespace fs = std::filesystem;
using localweb::loadSampleWebState;
using localweb::SampleRoute;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using nlohmann::json;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryFolder;
using testing::tevrakProgram;

SampleWebRoutes sampleWeb(int state) { return loadSampleWebState(testing::sourceDirectory() / "sampleweb", state); }

// The sample web with its slow partner slower than any test waits, so an
// audit of it is surely still running when the test acts.
SampleWebRoutes sampleWebThatHangs() {
  std::vector<SampleRoute> routes = sampleWeb(1).routes();
  for (SampleRoute& route : routes) {
    if (route.host == "manshenghuo.example") route.delay = std::chrono::minutes(5);
  }
  return SampleWebRoutes(std::move(routes));
}

// The sample web, with a second home site that shows the first one's page.
SampleWebRoutes sampleWebWithTwoHomes() {
  std::vector<SampleRoute> routes = sampleWeb(1).routes();
  SampleRoute second = *SampleWebRoutes(routes).find("chayuan.example", "/");
  second.host = "second.example";
  routes.push_back(second);
  return SampleWebRoutes(std::move(routes));
}

std::vector<std::string> kindsAndHosts(const json& changes) {
  std::vector<std::string> found;
  for (const json& change : changes)
    found.push_back(change["kind"].get<std::string>() + " " + change["host"].get<std::string>());
  return found;
}

const std::vector<std::string> kChangesToState2 = {"failed weiqi.example", "lost minyue.example",
                                                   "nofollow ciqi.example", "new chahua.example",
                                                   "gone zhongyi.example"};

// A history of its own in a fresh folder, and a sample web to audit.
class HistoryCommandTest : public ::testing::Test {
 protected:
  HistoryCommandTest() : database_(folder_.path() / "history.sqlite") { serve(sampleWeb(1)); }

  void serve(SampleWebRoutes routes) {
    server_.reset();
    server_.emplace(std::move(routes));
  }

  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"XDG_DATA_HOME", (folder_.path() / "data").string()},
            {"TEVRAK_HISTORY", ""},
            {"TZ", "UTC"},
            {"http_proxy", server_->origin()},
            {"https_proxy", server_->origin()},
            {"TEVRAK_CA_PEM", server_->authorityPem()},
            // The sample web's names go to its server; a hook on
            // 127.0.0.1 is reached directly.
            {"no_proxy", "127.0.0.1"},
            {"NO_PROXY", "127.0.0.1"},
            {"TEVRAK_BAIDU_HOST", "baidu.sample.test"},
            {"TEVRAK_GOOGLE_HOST", "google.sample.test"},
            {"TEVRAK_PR_HOST", "prcode.sample.test"}};
  }

  ProcessResult tevrak(std::vector<std::string> arguments) const {
    testing::ProcessOptions options;
    options.environment = environment();
    return runProcess(tevrakProgram(), arguments, options);
  }

  // An audit into this test's history; the slow partner is left out. The
  // sample web fails on purpose, so the exit status tells only of the
  // changes that the test's own --fail-on names.
  ProcessResult audit(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"audit",    "chayuan.example",    "--db", database_.string(),
                                          "--ignore", "manshenghuo.example"};
    if (std::find(more.begin(), more.end(), "--fail-on") == more.end())
      more.insert(more.begin(), {"--fail-on", "none"});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return tevrak(arguments);
  }

  // The first audit of the sample web, then the second of its later state.
  void auditTwice() {
    const auto first = audit();
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_NE(first.output.find("the first audit of chayuan.example in the history"), std::string::npos);
    serve(sampleWeb(2));
    const auto second = audit({"--json"});
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    secondJson_ = json::parse(second.output);
  }

  const TemporaryFolder folder_{"history-command"};
  fs::path database_;
  std::optional<SampleWebServer> server_;
  json secondJson_;
};

// The charts' figures: the series in --json, the chart pages of --html and
// the report's chart, all telling the same counts as the audits' own JSON.
TEST_F(HistoryCommandTest, TheChartsDrawTheSeriesThatJsonGives) {
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  const fs::path page = folder_.path() / "history.html";
  const auto listed =
      tevrak({"history", "chayuan.example", "--db", database_.string(), "--json", "--html", page.string()});
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  const json series = json::parse(listed.output)["series"];
  ASSERT_EQ(series["audits"].size(), 2u);
  std::map<std::string, int> counted;
  for (const json& partner : secondJson_["partners"]) ++counted[partner["verdict"].get<std::string>()];
  const json& latest = series["audits"][1];
  for (const auto& [verdict, count] : counted) EXPECT_EQ(latest["verdicts"][verdict], count) << verdict;
  EXPECT_EQ(latest["followedBack"], secondJson_["summary"]["linkingBack"]);

  std::ifstream in(page);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t bars = 0;
  for (std::size_t at = html.find("class=\"bar\""); at != std::string::npos; at = html.find("class=\"bar\"", at + 1))
    ++bars;
  EXPECT_EQ(bars, 2u);
  EXPECT_NE(html.find("data-failed=\"" + std::to_string(counted["failed"]) + "\""), std::string::npos);

  const auto partner =
      tevrak({"history", "chayuan.example", "--db", database_.string(), "--partner", "weiqi.example", "--json"});
  ASSERT_EQ(partner.exitCode, 0) << partner.errors;
  const json points = json::parse(partner.output)["series"]["points"];
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FALSE(points[0]["failed"].get<bool>());
  EXPECT_TRUE(points[1]["failed"].get<bool>());
  // A pipe gets the table alone; the sparklines are for a terminal.
  const auto table = tevrak({"history", "chayuan.example", "--db", database_.string(), "--partner", "weiqi.example"});
  EXPECT_EQ(table.output.find("▁"), std::string::npos);

  // The third audit's report draws the three.
  const fs::path report = folder_.path() / "report.html";
  ASSERT_EQ(audit({"--html", report.string()}).exitCode, 0);
  std::ifstream reportIn(report);
  const std::string reportHtml((std::istreambuf_iterator<char>(reportIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(reportHtml.find("data-audits=\"3\""), std::string::npos);
}

TEST_F(HistoryCommandTest, TheSecondAuditNamesEachChangeInEveryFormat) {
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  const json& changes = secondJson_["changes"];
  EXPECT_EQ(changes["since"]["id"], 1);
  EXPECT_EQ(kindsAndHosts(changes["list"]), kChangesToState2);
  EXPECT_NE(changes["list"][0]["failingSince"], nullptr);
  for (const json& partner : secondJson_["partners"]) {
    if (partner["host"] == "minyue.example") {
      EXPECT_EQ(partner["changes"], json::array({"lost"}));
    }
    // Ok in both audits, or failing in both: no change.
    if (partner["host"] == "www.shanshui.example" || partner["host"] == "yuanyi.example") {
      EXPECT_EQ(partner["changes"], json::array()) << partner["host"];
    }
  }

  // The later formats compare with the first audit too.
  const auto table = audit({"--since", "1"});
  ASSERT_EQ(table.exitCode, 0) << table.errors;
  EXPECT_TRUE(table.output.starts_with("5 changes since ")) << table.output;
  EXPECT_NE(table.output.find(": weiqi.example newly failed; "), std::string::npos) << table.output;
  EXPECT_NE(table.output.find("; minyue.example lost the link back; ciqi.example turned nofollow; and 2 more\n"),
            std::string::npos)
      << table.output;
  EXPECT_NE(table.output.find("Change"), std::string::npos);
  // On an 80-column terminal the change column still fits, beside the
  // summary wrapped to the width.
  const auto narrow = audit({"--since", "1", "--width", "80"});
  ASSERT_EQ(narrow.exitCode, 0) << narrow.errors;
  EXPECT_NE(narrow.output.find("  Change\n"), std::string::npos) << narrow.output;
  EXPECT_NE(narrow.output.find("  lost\n"), std::string::npos) << narrow.output;
  EXPECT_EQ(narrow.output.find("dead since"), std::string::npos) << narrow.output;
  std::istringstream lines(narrow.output);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(report::displayWidth(line), 80u) << line;

  const auto csv = audit({"--csv", "--since", "1"});
  ASSERT_EQ(csv.exitCode, 0) << csv.errors;
  EXPECT_NE(csv.output.find(",audited_at,back_link_text,changes\r\n"), std::string::npos);
  EXPECT_NE(csv.output.find(",lost\r\n"), std::string::npos);
  EXPECT_NE(csv.output.find(",nofollow\r\n"), std::string::npos);
  EXPECT_NE(csv.output.find(",new\r\n"), std::string::npos);

  const fs::path page = folder_.path() / "report.html";
  const auto html = audit({"--html", page.string(), "--since", "1"});
  ASSERT_EQ(html.exitCode, 0) << html.errors;
  const std::string report = testing::readWholeFile(page);
  const std::size_t section = report.find("<section class=\"changes\" id=\"changes\">\n<h2>5 changes since ");
  ASSERT_NE(section, std::string::npos);
  EXPECT_LT(section, report.find("id=\"summary\""));  // the page leads with the changes
  EXPECT_NE(report.find("<span class=\"kind gone\">gone</span> zhongyi.example is gone from the home page"),
            std::string::npos);

  // In Chinese, the table, its summary and the page tell the same changes
  // in Chinese; the JSON keeps the history's English words.
  const fs::path chinesePage = folder_.path() / "report-zh.html";
  const auto chinese = audit({"--since", "1", "--lang", "zh", "--width", "80", "--html", chinesePage.string()});
  ASSERT_EQ(chinese.exitCode, 0) << chinese.errors;
  EXPECT_TRUE(chinese.output.starts_with("自 ")) << chinese.output;
  EXPECT_NE(chinese.output.find(" 以来有 5 处变化：weiqi.example 新近失效；"), std::string::npos) << chinese.output;
  EXPECT_NE(chinese.output.find("；ciqi.example 的反链改为 nofollow；另有 2 处\n"), std::string::npos)
      << chinese.output;
  EXPECT_NE(chinese.output.find("  失去反链\n"), std::string::npos) << chinese.output;
  EXPECT_NE(chinese.output.find("  新增\n"), std::string::npos) << chinese.output;
  EXPECT_EQ(chinese.output.find("lost"), std::string::npos) << chinese.output;
  std::istringstream chineseLines(chinese.output);
  for (std::string line; std::getline(chineseLines, line);) EXPECT_LE(report::displayWidth(line), 80u) << line;
  const std::string chineseReport = testing::readWholeFile(chinesePage);
  EXPECT_NE(chineseReport.find("<span class=\"kind gone\">撤下</span> zhongyi.example 已从首页撤下"),
            std::string::npos);
  const auto chineseJson = audit({"--since", "1", "--lang", "zh", "--json"});
  EXPECT_EQ(json::parse(chineseJson.output)["changes"]["list"][1]["text"], "minyue.example lost the link back");
}

TEST_F(HistoryCommandTest, FailOnChoosesWhichChangesExitThree) {
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  EXPECT_EQ(audit({"--since", "1", "--fail-on", "lost"}).exitCode, 3);
  EXPECT_EQ(audit({"--since", "1", "--fail-on", "recovered,regained"}).exitCode, 0);
  EXPECT_EQ(audit({"--since", "1", "--fail-on", "gone, followed"}).exitCode, 3);
  // The audit just before has the same state: nothing changed since.
  EXPECT_EQ(audit({"--fail-on", "lost,gone,new,regained"}).exitCode, 0);
  // "failed" and "nofollow" name verdicts too, and the sample web has both.
  EXPECT_EQ(audit({"--fail-on", "lost,nofollow,gone"}).exitCode, 3);
  EXPECT_EQ(audit({"--fail-on", "none"}).exitCode, 0);
  const auto unknown = audit({"--fail-on", "lost,vanished"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.errors.find("no verdict, ledger finding or change is called vanished"), std::string::npos)
      << unknown.errors;
  const auto badSince = audit({"--since", "99"});
  EXPECT_EQ(badSince.exitCode, 2);
  EXPECT_NE(badSince.errors.find("no audit 99 in " + database_.string()), std::string::npos) << badSince.errors;
}

TEST_F(HistoryCommandTest, HistoryAndDiffShowTheChanges) {
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  const auto listing = tevrak({"history", "chayuan.example", "--db", database_.string(), "--json"});
  ASSERT_EQ(listing.exitCode, 0) << listing.errors;
  const json audits = json::parse(listing.output)["audits"];
  ASSERT_EQ(audits.size(), 2u);
  EXPECT_EQ(audits[0]["partners"], 22);
  EXPECT_EQ(audits[0]["failed"], 5);
  EXPECT_EQ(audits[0]["changes"], 0);
  // The history counts as the audit's headline and its verdicts do.
  const json& summary = secondJson_["summary"];
  EXPECT_EQ(audits[1]["linkingBack"], summary["linkingBack"]);
  EXPECT_EQ(audits[1]["nofollow"], summary["verdicts"]["nofollow"]);
  EXPECT_EQ(audits[1]["failed"], summary["verdicts"]["failed"]);
  EXPECT_EQ(audits[1]["failed"], 6);
  EXPECT_EQ(audits[1]["changes"], secondJson_["changes"]["list"].size());
  EXPECT_EQ(audits[1]["changes"], 5);

  const auto table = tevrak({"history", "chayuan.example", "--db", database_.string()});
  ASSERT_EQ(table.exitCode, 0) << table.errors;
  EXPECT_TRUE(table.output.starts_with("Audit  Date              Partners  Link back  Nofollow  Failed  Changes"))
      << table.output;

  const auto timeline =
      tevrak({"history", "chayuan.example", "--db", database_.string(), "--partner", "weiqi.example", "--json"});
  ASSERT_EQ(timeline.exitCode, 0) << timeline.errors;
  const json moments = json::parse(timeline.output)["timeline"];
  ASSERT_EQ(moments.size(), 2u);
  EXPECT_EQ(moments[0]["verdict"], "nofollow");  // its robots.txt keeps Baiduspider off
  EXPECT_EQ(moments[1]["verdict"], "failed");
  EXPECT_EQ(moments[1]["failingSince"], moments[1]["started"]);

  const auto diff = tevrak({"diff", "chayuan.example", "--db", database_.string()});
  ASSERT_EQ(diff.exitCode, 0) << diff.errors;
  EXPECT_TRUE(diff.output.starts_with("5 changes from audit 1 (")) << diff.output;
  EXPECT_NE(diff.output.find("\nlost      minyue.example lost the link back\n"), std::string::npos) << diff.output;

  const auto diffJson = tevrak({"diff", "chayuan.example", "1", "2", "--db", database_.string(), "--json"});
  ASSERT_EQ(diffJson.exitCode, 0) << diffJson.errors;
  const json document = json::parse(diffJson.output);
  EXPECT_EQ(document["from"]["id"], 1);
  EXPECT_EQ(document["to"]["id"], 2);
  EXPECT_EQ(kindsAndHosts(document["changes"]), kChangesToState2);
  // Backwards, every change turns round.
  const auto back = tevrak({"diff", "chayuan.example", "2", "1", "--db", database_.string(), "--json"});
  EXPECT_EQ(kindsAndHosts(json::parse(back.output)["changes"]),
            (std::vector<std::string>{"recovered weiqi.example", "new zhongyi.example", "regained minyue.example",
                                      "followed ciqi.example", "gone chahua.example"}));

  EXPECT_EQ(tevrak({"diff", "chayuan.example", "3", "--db", database_.string()}).exitCode, 2);
  EXPECT_EQ(tevrak({"diff", "other.example", "--db", database_.string()}).exitCode, 2);

  // The site named as the audit takes it: an address or capitals are the same site.
  const auto byAddress = tevrak({"history", "HTTP://Chayuan.Example/", "--db", database_.string(), "--json"});
  ASSERT_EQ(byAddress.exitCode, 0) << byAddress.errors;
  EXPECT_EQ(json::parse(byAddress.output)["audits"], audits);
  const auto diffByAddress = tevrak({"diff", "http://chayuan.example/", "--db", database_.string()});
  EXPECT_EQ(diffByAddress.output, diff.output);
  EXPECT_EQ(tevrak({"history", "http://", "--db", database_.string()}).exitCode, 2);
}

TEST_F(HistoryCommandTest, ReadingNeedsAHistoryAndNeverCreatesOne) {
  const fs::path missing = folder_.path() / "none.sqlite";
  for (const char* command : {"history", "diff"}) {
    const auto result = tevrak({command, "chayuan.example", "--db", missing.string()});
    EXPECT_EQ(result.exitCode, 2) << command;
    EXPECT_NE(result.errors.find("no audit history at " + missing.string()), std::string::npos) << result.errors;
  }
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(HistoryCommandTest, TheDefaultHistoryIsUnderTheDataFolder) {
  const auto result = tevrak({"audit", "chayuan.example", "--ignore", "manshenghuo.example", "--fail-on", "none"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const fs::path expected = folder_.path() / "data" / "tevrak" / "history.sqlite";
  EXPECT_TRUE(fs::exists(expected));
  EXPECT_EQ(tevrak({"history", "chayuan.example"}).exitCode, 0);
  const auto none =
      tevrak({"audit", "chayuan.example", "--ignore", "manshenghuo.example", "--no-history", "--fail-on", "none"});
  ASSERT_EQ(none.exitCode, 0) << none.errors;
  // Neither recorded nor compared: with history, this second audit would
  // say "no changes since ..." and where it was recorded.
  EXPECT_EQ(none.errors.find("recorded in"), std::string::npos) << none.errors;
  EXPECT_EQ(none.output.find(" since "), std::string::npos) << none.output;
  EXPECT_EQ(none.output.find("in the history"), std::string::npos) << none.output;
  const auto listing = tevrak({"history", "chayuan.example", "--json"});
  EXPECT_EQ(json::parse(listing.output)["audits"].size(), 1u);
}

TEST_F(HistoryCommandTest, TwoAuditsFromTwoProcessesAtOnceBothLand) {
  serve(sampleWebWithTwoHomes());
  ProcessResult first, second;
  {
    std::jthread one([&] { first = audit(); });
    std::jthread other([&] {
      second = tevrak({"audit", "second.example", "--db", database_.string(), "--ignore", "manshenghuo.example",
                       "--fail-on", "none"});
    });
  }
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  for (const char* domain : {"chayuan.example", "second.example"}) {
    const auto listing = tevrak({"history", domain, "--db", database_.string(), "--json"});
    EXPECT_EQ(json::parse(listing.output)["audits"].size(), 1u) << domain;
  }
}

TEST_F(HistoryCommandTest, AProcessKilledMidAuditLeavesTheHistoryAsItWas) {
  ASSERT_EQ(audit().exitCode, 0);
  const std::string before = testing::readWholeFile(database_);
  serve(sampleWebThatHangs());
  {
    testing::RunningProcess running(tevrakProgram(), {"audit", "chayuan.example", "--db", database_.string()},
                                    environment());
    ASSERT_TRUE(running.waitForErrors("[21/22]", std::chrono::seconds(60)));
    running.signal(SIGKILL);
    EXPECT_EQ(running.finish(std::chrono::seconds(60)).exitCode, -1);
  }
  EXPECT_EQ(testing::readWholeFile(database_), before);
  const auto listing = tevrak({"history", "chayuan.example", "--db", database_.string(), "--json"});
  EXPECT_EQ(json::parse(listing.output)["audits"].size(), 1u) << listing.output << listing.errors;
}

TEST_F(HistoryCommandTest, AnAuditStoppedByCtrlCRecordsWhatItChecked) {
  // One worker, held a second by the first partner: Ctrl-C comes long
  // before the worker could reach the slow one.
  std::vector<SampleRoute> routes = sampleWebThatHangs().routes();
  for (SampleRoute& route : routes) {
    if (route.host == "www.shanshui.example") route.delay = std::chrono::seconds(1);
  }
  serve(SampleWebRoutes(std::move(routes)));
  testing::RunningProcess running(
      tevrakProgram(), {"audit", "chayuan.example", "--jobs", "1", "--db", database_.string()}, environment());
  ASSERT_TRUE(running.waitForErrors("audit: checking 22 partners", std::chrono::seconds(60)));
  running.signal(SIGINT);
  const ProcessResult stopped = running.finish(std::chrono::seconds(60));
  EXPECT_EQ(stopped.exitCode, 130) << stopped.errors;
  const auto listing = tevrak({"history", "chayuan.example", "--db", database_.string(), "--json"});
  ASSERT_EQ(listing.exitCode, 0) << listing.errors;
  const json audits = json::parse(listing.output)["audits"];
  ASSERT_EQ(audits.size(), 1u);
  EXPECT_EQ(audits[0]["interrupted"], true);
  EXPECT_EQ(audits[0]["partners"], 22);
  const auto timeline = [&](const char* host) {
    const auto result = tevrak({"history", "chayuan.example", "--db", database_.string(), "--partner", host, "--json"});
    return json::parse(result.output)["timeline"].at(0)["coverage"];
  };
  EXPECT_EQ(timeline("manshenghuo.example"), "not-reached");
}

TEST_F(HistoryCommandTest, NotifyPostsTheChangesAndAFailedHookIsNotFatal) {
  std::mutex mutex;
  std::vector<std::string> bodies;
  const localweb::LocalWebServer hook([&](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    const std::lock_guard lock(mutex);
    bodies.push_back(request.body);
    writer.send({200, "OK", {{"Content-Type", "text/plain"}}, "ok\n"});
  });
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  // Nothing changed since the audit before: nothing is posted.
  ASSERT_EQ(audit({"--notify", hook.origin() + "/hook"}).exitCode, 0);
  const auto told = audit({"--since", "1", "--notify", hook.origin() + "/hook", "--fail-on", "lost"});
  EXPECT_EQ(told.exitCode, 3) << told.errors;
  {
    const std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    const json notice = json::parse(bodies[0]);
    EXPECT_EQ(notice["domain"], "chayuan.example");
    EXPECT_TRUE(notice["summary"].get<std::string>().starts_with("5 changes since ")) << notice;
    EXPECT_EQ(kindsAndHosts(notice["changes"]["list"]), kChangesToState2);
  }
  const auto unheard = audit({"--since", "1", "--notify", "http://hook:s3cret@127.0.0.1:1/hook"});
  EXPECT_EQ(unheard.exitCode, 0);
  EXPECT_NE(unheard.errors.find("the notice to http://***@127.0.0.1:1/hook failed: "), std::string::npos)
      << unheard.errors;
  EXPECT_EQ(unheard.errors.find("s3cret"), std::string::npos) << unheard.errors;
}

// A history the user may only read, in a folder they may not write: the
// reading commands work and leave it as it was. Run as another user when
// the test runs as root, whom no file mode stops.
TEST_F(HistoryCommandTest, ReadingCommandsWorkOnAHistoryTheUserCanOnlyRead) {
  ASSERT_NO_FATAL_FAILURE(auditTwice());
  // The other user passes through the test's own folder.
  fs::permissions(folder_.path(), fs::perms::others_exec, fs::perm_options::add);
  const fs::path folder = folder_.path() / "readonly";
  fs::create_directories(folder);
  const fs::path file = folder / "history.sqlite";
  fs::copy_file(database_, file);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string bytes = testing::readWholeFile(file);
  const std::pair<const char*, const char*> commands[] = {{"history", "Audit  Date"},
                                                          {"diff", "minyue.example lost the link back"}};
  for (const auto& [command, shown] : commands) {
    std::vector<std::string> arguments = {command, "chayuan.example", "--db", file.string()};
    fs::path program = tevrakProgram();
    if (::geteuid() == 0) {
      arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program.string()});
      program = "/usr/bin/setpriv";
    }
    testing::ProcessOptions options;
    options.environment = environment();
    const auto result = runProcess(program, arguments, options);
    EXPECT_EQ(result.exitCode, 0) << command << ": " << result.errors;
    EXPECT_NE(result.output.find(shown), std::string::npos) << command << ": " << result.output;
  }
  EXPECT_EQ(testing::readWholeFile(file), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

// A path that is no regular file is refused before SQLite writes anything
// beside it (as root, "/dev/null-journal").
TEST_F(HistoryCommandTest, AHistoryThatIsNoRegularFileIsRefused) {
  const bool journalBefore = fs::exists("/dev/null-journal");
  const fs::path folder = folder_.path() / "a-folder";
  fs::create_directories(folder);
  for (const fs::path& path : {fs::path("/dev/null"), folder}) {
    for (const char* command : {"audit", "history", "diff"}) {
      const auto result = tevrak({command, "chayuan.example", "--db", path.string()});
      EXPECT_EQ(result.exitCode, 2) << command << " " << path;
      EXPECT_NE(result.errors.find(path.string() + " is not a regular file"), std::string::npos) << result.errors;
      EXPECT_EQ(result.errors.find("checking"), std::string::npos) << result.errors;
    }
  }
  if (!journalBefore) {
    EXPECT_FALSE(fs::exists("/dev/null-journal"));
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

// Bytes that must survive every attempt to use them as the history.
using FileMaker = void (*)(const fs::path&);

void writeText(const fs::path& file) { std::ofstream(file, std::ios::binary) << "guqin.example\nciqi.example\n"; }

void writeNewerHistory(const fs::path& file) {
  sqlite3* raw = nullptr;
  sqlite3_open(file.c_str(), &raw);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(raw, &sqlite3_close);
  sqlite3_exec(database.get(),
               "CREATE TABLE audits (id INTEGER PRIMARY KEY); PRAGMA application_id = 1414943307;"
               " PRAGMA user_version = 7",
               nullptr, nullptr, nullptr);
}

TEST_F(HistoryCommandTest, AFileThatIsNoHistoryOfOursStopsEveryCommandAndStaysAsItIs) {
  struct Case {
    const char* name;
    FileMaker make;
    const char* expected;
  };
  const Case cases[] = {{"text", writeText, "file is not a database"},
                        {"a newer history", writeNewerHistory, "written by a newer tevrak"}};
  for (const Case& testCase : cases) {
    const fs::path file = folder_.path() / (std::string(testCase.name) + ".sqlite");
    testCase.make(file);
    const std::string bytes = testing::readWholeFile(file);
    const std::vector<std::vector<std::string>> commands = {{"audit", "chayuan.example", "--db", file.string()},
                                                            {"history", "chayuan.example", "--db", file.string()},
                                                            {"diff", "chayuan.example", "--db", file.string()}};
    for (const auto& command : commands) {
      const auto result = tevrak(command);
      EXPECT_EQ(result.exitCode, 2) << testCase.name << " " << command[0];
      EXPECT_NE(result.errors.find(file.string()), std::string::npos) << result.errors;
      EXPECT_NE(result.errors.find(testCase.expected), std::string::npos) << result.errors;
      // The audit stops before it checks anything.
      EXPECT_EQ(result.errors.find("checking"), std::string::npos) << result.errors;
    }
    EXPECT_EQ(testing::readWholeFile(file), bytes) << testCase.name;
  }
}

// The demo records into a history of its own run, never the user's.
TEST_F(HistoryCommandTest, TheDemoKeepsItsHistoryToItself) {
  const fs::path userHistory = folder_.path() / "user.sqlite";
  testing::ProcessOptions options;
  options.environment = {
      {"XDG_DATA_HOME", (folder_.path() / "data").string()}, {"TEVRAK_HISTORY", userHistory.string()}, {"TZ", "UTC"}};
  const auto demo = runProcess(tevrakProgram(), {"demo", "--html", ""}, options);
  ASSERT_EQ(demo.exitCode, 0) << demo.errors;
  EXPECT_NE(demo.output.find("the first audit of chayuan.example in the history"), std::string::npos);
  EXPECT_FALSE(fs::exists(userHistory));
  EXPECT_FALSE(fs::exists(folder_.path() / "data"));

  const fs::path kept = folder_.path() / "demo.sqlite";
  ASSERT_EQ(runProcess(tevrakProgram(), {"demo", "--html", "", "--db", kept.string()}, options).exitCode, 0);
  const auto later = runProcess(
      tevrakProgram(), {"demo", "--html", "", "--db", kept.string(), "--sampleweb-state", "2", "--json"}, options);
  ASSERT_EQ(later.exitCode, 0) << later.errors;
  EXPECT_EQ(kindsAndHosts(json::parse(later.output)["changes"]["list"]), kChangesToState2);
  EXPECT_FALSE(fs::exists(userHistory));
}

}  // namespace
}  // namespace tevrak::tools
