// tevrak audit --ledger on the sample web, as a webmaster runs it: a ledger
// saved by a spreadsheet (BOM, CRLF, a quoted note over two lines, a row
// that cannot be used) for the demo's partners, with one of each finding
// planted: www.shanshui.example's link must sit on /links.html, the ledger
// agreed another text with www.huaniao.example than the one it links back
// with, gone.example is not on our home page, manshenghuo.example is in no
// agreement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "localweb/sample_web_server.h"
#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak::tools {
namespace {

namespace fs = std::filesystem;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using testing::ProcessOptions;
using testing::runProcess;
using testing::tevrakProgram;
using testing::TemporaryFolder;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each finding's name, and its label in the table in English and Chinese.
struct FindingWords {
  const char* name;
  const char* english;
  const char* chinese;
};
constexpr FindingWords kFindings[] = {{"we-dropped", "we dropped", "我方漏链"},
                                      {"anchor-changed", "anchor changed", "锚文本不符"},
                                      {"not-on-agreed-page", "off agreed page", "不在约定页"},
                                      {"not-in-ledger", "not in ledger", "台账外"}};

class LedgerAuditTest : public ::testing::Test {
 protected:
  LedgerAuditTest()
      : folder_("ledger-audit"),
        server_(SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt")),
        ledger_((testing::sourceDirectory() / "tests" / "ledger" / "demo-ledger.csv").string()) {
    options_.environment = {{"XDG_DATA_HOME", folder_.path().string()},
                            {"TEVRAK_HISTORY", ""},
                            {"http_proxy", server_.origin()},
                            {"https_proxy", server_.origin()},
                            {"TEVRAK_CA_PEM", server_.authorityPem()},
                            {"no_proxy", ""},
                            {"NO_PROXY", ""},
                            {"TEVRAK_BAIDU_HOST", "baidu.sample.test"},
                            {"TEVRAK_GOOGLE_HOST", "google.sample.test"},
                            {"TEVRAK_PR_HOST", "prcode.sample.test"},
                            {"LANGUAGE", ""},
                            {"LC_ALL", ""},
                            {"LC_MESSAGES", ""},
                            {"LANG", "C.UTF-8"},
                            {"XDG_CONFIG_HOME", "/nonexistent"}};
  }

  testing::ProcessResult audit(std::vector<std::string> more) {
    std::vector<std::string> arguments{"audit", "chayuan.example", "--jobs", "8", "--no-history"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProcess(tevrakProgram(), arguments, options_);
  }

  const TemporaryFolder folder_;
  SampleWebServer server_;
  ProcessOptions options_;
  const std::string ledger_;
};

const nlohmann::json* partnerOf(const nlohmann::json& audit, const std::string& host) {
  for (const nlohmann::json& partner : audit["partners"]) {
    if (partner["host"] == host) return &partner;
  }
  return nullptr;
}

TEST_F(LedgerAuditTest, EveryFindingInJsonWithItsAgreementAndAdvice) {
  const auto result = audit({"--ledger", ledger_, "--json", "--fail-on", "none"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // The row that cannot be used is named by its line, and the rest is used.
  EXPECT_NE(result.errors.find("demo-ledger.csv: line 25 skipped"), std::string::npos) << result.errors;
  const nlohmann::json json = nlohmann::json::parse(result.output);
  const nlohmann::json& ledger = json["ledger"];
  EXPECT_EQ(ledger["source"], "demo-ledger.csv");
  EXPECT_EQ(ledger["agreements"], 22);
  ASSERT_EQ(ledger["rowErrors"].size(), 1u);
  EXPECT_EQ(ledger["rowErrors"][0]["line"], 25);
  ASSERT_EQ(ledger["dropped"].size(), 1u);
  EXPECT_EQ(ledger["dropped"][0]["site"], "gone.example");
  EXPECT_EQ(ledger["dropped"][0]["line"], 24);
  EXPECT_NE(ledger["dropped"][0]["advice"].get<std::string>().find("QQ 20002"), std::string::npos);
  for (const FindingWords& finding : kFindings) EXPECT_EQ(ledger["findings"][finding.name], 1) << finding.name;

  const nlohmann::json* huaniao = partnerOf(json, "www.huaniao.example");
  ASSERT_TRUE(huaniao);
  EXPECT_EQ((*huaniao)["foundAnchor"], "茶園網");
  EXPECT_EQ((*huaniao)["ledger"]["findings"], nlohmann::json::array({"anchor-changed"}));
  EXPECT_EQ((*huaniao)["ledger"]["agreement"]["theirAnchor"], "茶园网");
  EXPECT_NE((*huaniao)["ledger"]["advice"][0].get<std::string>().find("huaniao@example.com"), std::string::npos);
  const nlohmann::json* shanshui = partnerOf(json, "www.shanshui.example");
  ASSERT_TRUE(shanshui);
  EXPECT_EQ((*shanshui)["ledger"]["findings"], nlohmann::json::array({"not-on-agreed-page"}));
  EXPECT_EQ((*shanshui)["ledger"]["agreement"]["note"], "约定放在友情链接页, 不放首页\n老朋友");
  EXPECT_EQ((*shanshui)["ledger"]["agreement"]["agreedOn"], "2025-06-01");
  EXPECT_TRUE((*shanshui)["ledger"]["agreement"]["ageDays"].is_number());
  const nlohmann::json* manshenghuo = partnerOf(json, "manshenghuo.example");
  ASSERT_TRUE(manshenghuo);
  EXPECT_EQ((*manshenghuo)["ledger"]["findings"], nlohmann::json::array({"not-in-ledger"}));
  EXPECT_TRUE((*manshenghuo)["ledger"]["agreement"].is_null());
  // The home page links shufa.example/index.html: its home page, as agreed.
  const nlohmann::json* shufa = partnerOf(json, "shufa.example");
  ASSERT_TRUE(shufa);
  EXPECT_TRUE((*shufa)["ledger"]["findings"].empty());
}

TEST_F(LedgerAuditTest, TheTableCsvAndHtmlShowEachFindingInBothLanguages) {
  const fs::path html = folder_.path() / "audit.html";
  const auto english = audit({"--ledger", ledger_, "--fail-on", "none", "--width", "80", "--html", html.string()});
  ASSERT_EQ(english.exitCode, 0) << english.errors;
  const std::string page = readFile(html);
  const auto chinese = audit({"--ledger", ledger_, "--fail-on", "none", "--width", "80", "--lang", "zh"});
  ASSERT_EQ(chinese.exitCode, 0) << chinese.errors;
  const auto csv = audit({"--ledger", ledger_, "--fail-on", "none", "--csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.errors;
  EXPECT_NE(csv.output.find(",back_link_text,ledger,agreed_anchor,agreement_age_days,contact,what_to_do\r\n"),
            std::string::npos);
  for (const FindingWords& finding : kFindings) {
    SCOPED_TRACE(finding.name);
    EXPECT_NE(english.output.find(finding.english), std::string::npos) << english.output;
    EXPECT_NE(chinese.output.find(finding.chinese), std::string::npos) << chinese.output;
    EXPECT_NE(csv.output.find(finding.name), std::string::npos);
    EXPECT_NE(page.find(std::string("data-finding=\"") + finding.name + "\""), std::string::npos);
  }
  // The agreed and the found text side by side.
  EXPECT_NE(page.find("<td class=\"agreed\" data-label=\"Agreed anchor\">茶园网</td>"
                      "<td class=\"found\" data-label=\"Found anchor\">茶園網</td>"),
            std::string::npos);
  EXPECT_NE(chinese.output.find("huaniao@example.com"), std::string::npos);
  EXPECT_NE(chinese.output.find("第 25 行已跳过：日期 2025-02-30 无效"), std::string::npos) << chinese.output;
}

TEST_F(LedgerAuditTest, FailOnPicksTheFindings) {
  // Every finding needs attention unless --fail-on says otherwise.
  EXPECT_EQ(audit({"--ledger", ledger_, "--json"}).exitCode, 3);
  for (const FindingWords& finding : kFindings) {
    EXPECT_EQ(audit({"--ledger", ledger_, "--json", "--fail-on", finding.name}).exitCode, 3) << finding.name;
  }
  EXPECT_EQ(audit({"--ledger", ledger_, "--json", "--fail-on", "lost"}).exitCode, 0);
  const auto unknown = audit({"--ledger", ledger_, "--json", "--fail-on", "anchor-moved"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.errors.find("anchor-moved"), std::string::npos) << unknown.errors;
}

TEST_F(LedgerAuditTest, TheSettingsFileNamesTheLedgerBesideIt) {
  fs::copy_file(ledger_, folder_.path() / "exchanges.csv");
  const fs::path config = folder_.path() / "config.toml";
  std::ofstream(config) << "ledger = \"exchanges.csv\"\nfail-on = \"we-dropped\"\n";
  const auto result = audit({"--config", config.string(), "--json"});
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  const nlohmann::json json = nlohmann::json::parse(result.output);
  EXPECT_EQ(json["ledger"]["source"], "exchanges.csv");
  EXPECT_EQ(json["ledger"]["dropped"].size(), 1u);
  const auto missing = audit({"--ledger", (folder_.path() / "none.csv").string(), "--json"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.errors.find("none.csv"), std::string::npos) << missing.errors;
}

TEST_F(LedgerAuditTest, AFindingNewSinceTheLastAuditIsAChange) {
  // The first audit's ledger has no row for gone.example, nor the wrong
  // anchor text for www.huaniao.example.
  const fs::path earlier = folder_.path() / "earlier.csv";
  {
    std::string text = readFile(ledger_);
    const std::size_t gone = text.find("gone.example");
    text.erase(gone, text.find('\n', gone) + 1 - gone);
    const std::size_t huaniao = text.find("www.huaniao.example,茶园网");
    text.replace(huaniao, std::string("www.huaniao.example,茶园网").size(), "www.huaniao.example,茶園網");
    std::ofstream(earlier, std::ios::binary) << text;
  }
  const std::string history = (folder_.path() / "history.sqlite").string();
  const auto run = [&](const std::string& ledger, std::vector<std::string> more) {
    std::vector<std::string> arguments{"audit", "chayuan.example", "--jobs", "8", "--db", history, "--ledger", ledger,
                                       "--json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProcess(tevrakProgram(), arguments, options_);
  };
  ASSERT_EQ(run(earlier.string(), {"--fail-on", "none"}).exitCode, 0);
  const auto later = run(ledger_, {"--fail-on", "we-dropped"});
  const nlohmann::json json = nlohmann::json::parse(later.output);
  std::vector<std::pair<std::string, std::string>> changes;
  for (const nlohmann::json& change : json["changes"]["list"]) changes.emplace_back(change["kind"], change["host"]);
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, std::string>>{{"anchor-changed", "www.huaniao.example"},
                                                                       {"we-dropped", "gone.example"}}));
  EXPECT_EQ(later.exitCode, 3) << later.errors;
  // An unchanged third audit has no change of the ledger.
  const auto third = run(ledger_, {"--fail-on", "none"});
  EXPECT_TRUE(nlohmann::json::parse(third.output)["changes"]["list"].empty());
}

TEST_F(LedgerAuditTest, LedgerInitAndCheckWorkFromTheHistory) {
  const std::string history = (folder_.path() / "history.sqlite").string();
  const auto tevrak = [&](std::vector<std::string> arguments) {
    return runProcess(tevrakProgram(), arguments, options_);
  };
  ASSERT_EQ(tevrak({"audit", "chayuan.example", "--jobs", "8", "--db", history, "--json", "--fail-on", "none"}).exitCode,
            0);
  // A first ledger of the partners, which the audit reads as one agreement each.
  const fs::path first = folder_.path() / "first.csv";
  const auto init = tevrak({"ledger", "init", "chayuan.example", "--db", history, "-o", first.string()});
  ASSERT_EQ(init.exitCode, 0) << init.errors;
  const auto checked = tevrak({"ledger", "check", first.string()});
  EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors;
  EXPECT_NE(checked.output.find("first.csv: 22 agreements"), std::string::npos) << checked.output;
  EXPECT_NE(readFile(first).find("www.huaniao.example,茶園網,"), std::string::npos);
  // The webmaster's ledger: its skipped row named, and with --csv its rows
  // back with the findings beside them.
  const auto mine = tevrak({"ledger", "check", ledger_});
  EXPECT_EQ(mine.exitCode, 3);
  EXPECT_NE(mine.output.find("line 25 skipped"), std::string::npos) << mine.output;
  const auto csv = tevrak({"ledger", "check", ledger_, "--csv", "chayuan.example", "--db", history});
  EXPECT_EQ(csv.exitCode, 3) << csv.errors;
  EXPECT_NE(csv.output.find("www.huaniao.example,茶园网,花鸟,/,2025-08-01,huaniao@example.com,,anchor-changed,茶園網,"),
            std::string::npos)
      << csv.output;
  EXPECT_NE(csv.output.find("gone.example,茶园网,旧友网,/,2024-03-05,QQ 20002,对方还链着我们,we-dropped,"),
            std::string::npos);
  EXPECT_NE(csv.output.find("manshenghuo.example,,慢生活,,,,,not-in-ledger,茶园网,ok,"), std::string::npos);
  EXPECT_EQ(tevrak({"ledger", "init", "nowhere.example", "--db", history}).exitCode, 2);
}

}  // namespace
}  // namespace tevrak::tools
