// What a webmaster sees when an audit goes wrong or is stopped: a home page
// that gives no page, a home page without partners, Ctrl-C in a long audit,
// and the fitted table of the demo. The tevrak program runs in a child
// process against a fixture web on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "localweb/sample_web_routes.h"
#include "localweb/sample_web_server.h"
#include "report/display_width.h"
#include "testing/process_runner.h"
#include "testing/running_process.h"

namespace tevrak {
namespace {

namespace fs = std::filesystem;
using localweb::SampleRoute;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using report::displayWidth;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;
using testing::tevrakProgram;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class Folder {
 public:
  explicit Folder(const std::string& name)
      : path_(fs::temp_directory_path() / ("tevrak-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const noexcept { return path_; }

 private:
  fs::path path_;
};

SampleRoute page(std::string host, std::string body, int status = 200,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
  SampleRoute route;
  route.host = std::move(host);
  route.path = "/";
  route.status = status;
  route.delay = delay;
  route.contentType = "text/html;charset=utf-8";
  route.body = std::move(body);
  return route;
}

// site.example links to 100 partners, p1 to p100: every tenth answers 404
// and p50 hangs for a minute, the rest link back. Beside it, home pages
// that give no page or no partner.
SampleWebRoutes fixtureWeb() {
  std::vector<SampleRoute> routes;
  std::string home = "<html><body><h1>站点</h1>";
  for (int i = 1; i <= 100; ++i) {
    const std::string host = "p" + std::to_string(i) + ".example";
    home += "<a href=\"http://" + host + "/\">伙伴" + std::to_string(i) + "</a>\n";
    const std::string back = "<html><body><a href=\"http://site.example/\">site</a></body></html>";
    if (i == 50) {
      routes.push_back(page(host, back, 200, std::chrono::minutes(1)));
    } else {
      routes.push_back(page(host, back, i % 10 == 0 ? 404 : 200));
    }
  }
  routes.push_back(page("site.example", home + "</body></html>"));
  routes.push_back(page("small.example",
                        "<a href=\"http://p1.example/\">一</a><a href=\"http://p10.example/\">十</a>"
                        "<a href=\"http://flaky.example/\">时好时坏</a>"));
  SampleRoute flaky = page("flaky.example", "<a href=\"http://small.example/\">back</a>", 404);
  flaky.earlier = {200};
  routes.push_back(flaky);
  routes.push_back(page("empty.example", ""));
  routes.push_back(page("nolinks.example", "<html><body>茶，没有友情链接。</body></html>"));
  // gone.example has no route: the server answers 404.
  return SampleWebRoutes(std::move(routes));
}

class AuditFailuresTest : public ::testing::Test {
 protected:
  AuditFailuresTest() : data_("audit-failures"), server_(fixtureWeb()) {
    options_.environment = {{"XDG_DATA_HOME", data_.path().string()},
                            {"TEVRAK_HISTORY", ""},
                            {"http_proxy", server_.origin()},
                            {"https_proxy", server_.origin()},
                            {"no_proxy", ""},
                            {"NO_PROXY", ""},
                            // The search services answer 404 from the fixture web: fast, and beside the point.
                            {"TEVRAK_BAIDU_HOST", "baidu.fixture.test"},
                            {"TEVRAK_GOOGLE_HOST", "google.fixture.test"},
                            {"TEVRAK_PR_HOST", "pr.fixture.test"},
                            {"LANGUAGE", ""},
                            {"LC_ALL", ""},
                            {"LC_MESSAGES", ""},
                            {"LANG", "C.UTF-8"},
                            {"XDG_CONFIG_HOME", "/nonexistent"}};
  }

  ProcessResult tevrak(std::vector<std::string> arguments) { return runProcess(tevrakProgram(), arguments, options_); }

  Folder data_;
  SampleWebServer server_;
  ProcessOptions options_;
};

// A home page that answers 404 or an empty body is the site's failure in
// every format, and exit 1; a home page without partner links says so and
// is no failure.
TEST_F(AuditFailuresTest, AHomePageThatGivesNoPageFailsTheSiteInEveryFormat) {
  struct Case {
    const char* domain;
    const char* sentence;  // in the table and on standard error
    const char* fault;     // in JSON
  };
  for (const Case& c : {Case{"gone.example", "answered HTTP 404: no partner could be read.", "http-status"},
                        Case{"empty.example", "answered with an empty page", "empty"}}) {
    SCOPED_TRACE(c.domain);
    const auto table = tevrak({"audit", c.domain});
    EXPECT_EQ(table.exitCode, 1) << table.errors;
    EXPECT_NE(table.output.find(std::string("The home page http://") + c.domain + "/ " + c.sentence), std::string::npos)
        << table.output;
    EXPECT_EQ(table.output.find("0 partners"), std::string::npos) << table.output;
    EXPECT_NE(table.errors.find(c.sentence), std::string::npos) << table.errors;

    const auto json = tevrak({"audit", c.domain, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const auto document = nlohmann::json::parse(json.output);
    EXPECT_EQ(document["homePageFailure"]["fault"], c.fault);
    EXPECT_EQ(document["homePageFailure"]["address"], std::string("http://") + c.domain + "/");

    const auto lines = tevrak({"audit", c.domain, "--jsonl"});
    EXPECT_EQ(lines.exitCode, 1);
    const auto line = nlohmann::json::parse(lines.output);
    EXPECT_EQ(line["site"], c.domain);
    EXPECT_EQ(line["homePageFailure"]["fault"], c.fault);

    const auto csv = tevrak({"audit", c.domain, "--csv"});
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_NE(csv.output.find(std::string(",http://") + c.domain + "/," + c.domain + ",home,failed," + c.fault),
              std::string::npos)
        << csv.output;
  }
  const auto json = tevrak({"audit", "gone.example", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.output)["homePageFailure"]["httpStatus"], 404);

  // In a batch: a red row of the index, beside a site that has no partner
  // links, which is said plainly and is not a failure.
  const Folder reports("audit-failures-html");
  const auto batch = tevrak({"audit", "gone.example", "nolinks.example", "--html", reports.path().string()});
  EXPECT_EQ(batch.exitCode, 1) << batch.errors;
  const std::string index = readFile(reports.path() / "index.html");
  EXPECT_NE(index.find("<tr class=\"failed\"><td><a href=\"gone.example.html\">gone.example</a></td><td colspan=\"3\">"
                       "home page failed: HTTP 404</td></tr>"),
            std::string::npos)
      << index;
  EXPECT_NE(readFile(reports.path() / "gone.example.html").find("answered HTTP 404"), std::string::npos);
  EXPECT_NE(batch.output.find("No partner links found on http://nolinks.example/."), std::string::npos) << batch.output;

  const auto none = tevrak({"audit", "nolinks.example"});
  EXPECT_EQ(none.exitCode, 0) << none.errors;
  EXPECT_NE(none.output.find("No partner links found on http://nolinks.example/."), std::string::npos) << none.output;
  EXPECT_EQ(none.output.find("nothing to do"), std::string::npos) << none.output;
  EXPECT_TRUE(nlohmann::json::parse(tevrak({"audit", "nolinks.example", "--json"}).output)["noPartnerLinks"]);
}

// Ctrl-C in an audit of 100 partners, one of them hanging: the fetches in
// flight stop, the rows checked are printed and recorded, marked
// interrupted, and the program ends with 130.
TEST_F(AuditFailuresTest, CtrlCStopsTheFetchesInFlightAndPrintsWhatWasChecked) {
  std::vector<std::pair<std::string, std::string>> environment = options_.environment;
  testing::RunningProcess audit(tevrakProgram(), {"audit", "site.example", "--json"}, environment);
  // Every partner but the hanging one answers at once; wait for most rows.
  ASSERT_TRUE(audit.waitForErrors("[90/100]", 30s));
  const auto interrupted = std::chrono::steady_clock::now();
  audit.signal(SIGINT);
  const ProcessResult result = audit.finish(20s);
  const auto took = std::chrono::steady_clock::now() - interrupted;
  EXPECT_EQ(result.exitCode, 130) << result.errors;
  EXPECT_LT(took, 2s) << "after Ctrl-C the audit took "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  const auto document = nlohmann::json::parse(result.output);
  EXPECT_TRUE(document["interrupted"]);
  EXPECT_GE(document["partners"].size(), 90u);
  EXPECT_LT(document["partners"].size(), 100u);
  for (const auto& partner : document["partners"]) EXPECT_NE(partner["host"], "p50.example");
  EXPECT_NE(result.errors.find("recorded in"), std::string::npos) << result.errors;

  const auto history = tevrak({"history", "site.example", "--json"});
  EXPECT_EQ(history.exitCode, 0) << history.errors;
  EXPECT_NE(history.output.find("\"interrupted\": true"), std::string::npos) << history.output;
}

// JSON lines carry each row's changes since the last audit, as --json does:
// flaky.example answers the first audit and fails the second.
TEST_F(AuditFailuresTest, JsonLinesCarryEachRowsChanges) {
  const auto first = tevrak({"audit", "small.example", "--jsonl"});
  ASSERT_EQ(first.exitCode, 3) << first.errors;
  const auto second = tevrak({"audit", "small.example", "--jsonl", "--fail-on", "lost,failed"});
  EXPECT_EQ(second.exitCode, 3) << second.errors;
  std::istringstream in(second.output);
  std::map<std::string, nlohmann::json> changes;
  for (std::string line; std::getline(in, line);) {
    const auto row = nlohmann::json::parse(line);
    ASSERT_TRUE(row.contains("changes")) << line;
    changes[row["host"]] = row["changes"];
  }
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes["flaky.example"], nlohmann::json::array({"failed"}));
  EXPECT_EQ(changes["p1.example"], nlohmann::json::array());
  EXPECT_EQ(changes["p10.example"], nlohmann::json::array());
}

// The demo's table at 80 and 100 columns, in English and Chinese, with and
// without the change column: the verdict, partner, anchor and back-link
// columns stay, the anchor text is not cut to a word, no line is wider.
TEST_F(AuditFailuresTest, TheFittedTableKeepsTheBackLinkColumn) {
  const Folder folder("audit-failures-table");
  const std::string db = (folder.path() / "history.sqlite").string();
  ProcessOptions demo = options_;
  ASSERT_EQ(runProcess(tevrakProgram(), {"demo", "--html", "", "--db", db}, demo).exitCode, 0);
  for (const char* language : {"C.UTF-8", "zh_CN.UTF-8"}) {
    for (auto& [name, value] : demo.environment) {
      if (name == "LANG") value = language;
    }
    const bool chinese = std::string(language).starts_with("zh");
    for (const char* width : {"80", "100"}) {
      for (const bool changes : {false, true}) {
        SCOPED_TRACE(std::string(language) + " " + width + (changes ? " with changes" : ""));
        std::vector<std::string> arguments{"demo", "--html", "", "--width", width};
        if (changes) {
          arguments.insert(arguments.end(), {"--db", db, "--sampleweb-state", "2"});
        } else {
          arguments.push_back("--no-history");
        }
        const auto run = runProcess(tevrakProgram(), arguments, demo);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        std::istringstream in(run.output);
        std::string header;
        for (std::string line; std::getline(in, line);) {
          EXPECT_LE(displayWidth(line), std::stoul(width)) << line;
          if (header.empty() && line.starts_with(" #")) header = line;
        }
        const std::vector<std::string> kept = chinese
                                                  ? std::vector<std::string>{"结论", "友链", "锚文本", "反链"}
                                                  : std::vector<std::string>{"Verdict", "Partner", "Anchor", "Back"};
        for (const std::string& title : kept) EXPECT_NE(header.find(title), std::string::npos) << header;
        if (changes) {
          EXPECT_NE(header.find(chinese ? "变化" : "Change"), std::string::npos) << header;
        }
        // Google goes first, before any column the webmaster needs more.
        if (header.find(chinese ? "谷歌" : "Google") != std::string::npos) {
          EXPECT_NE(header.find(chinese ? "耗时" : "Time"), std::string::npos) << header;
        }
        // Six Chinese characters of an anchor fit whole.
        EXPECT_NE(run.output.find("园艺世界"), std::string::npos) << run.output;
      }
    }
  }
}

}  // namespace
}  // namespace tevrak
