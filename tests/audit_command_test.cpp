// The audit and demo commands as a webmaster runs them: the tevrak program
// in a child process, and its HTML report opened in a headless browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "localweb/local_web_server.h"
#include "localweb/sample_web_server.h"
#include "report/display_width.h"
#include "testing/browser_fonts.h"
#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak::tools {

using localweb::SampleRoute;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using report::displayWidth;
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::runProcess;
using testing::tevrakProgram;

// Runs the tevrak program as a child process and judges it by its exit status, its two output
// streams and the report files it writes. The fixture starts the sample web on a local server and
// names that server as the child's proxy, so made-up hosts such as chayuan.example are answered
// there. Most expectations rest on that site's 22 partners, and a run that ignores one counts 21.
// The last test loads a generated report in Chromium, adds a script that measures the page, and
// reads the findings back from the dumped DOM.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using testing::TemporaryFolder;

// The bundled sample web on a local server, and the environment that makes
// a child tevrak use it.
class AuditCommandTest : public ::testing::Test {
 protected:
  // The members are initialized before this body runs, so the server's origin and its authority's
  // certificate are known when the environment is filled in. Both proxy variables name the sample
  // server, and the empty no_proxy pair keeps an exclusion list of the caller's from sending
  // requests around it. The child needs the authority's PEM to accept the certificates of the
  // https partners.
  AuditCommandTest()
      : data_("audit-data"), server_(SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt")) {
    options_.environment = {{"XDG_DATA_HOME", data_.path().string()},
                            {"TEVRAK_HISTORY", ""},
                            {"http_proxy", server_.origin()},
                            {"https_proxy", server_.origin()},
                            {"TEVRAK_CA_PEM", server_.authorityPem()},
                            {"no_proxy", ""},
                            {"NO_PROXY", ""},
                            {"TEVRAK_BAIDU_HOST", "baidu.sample.test"},
                            {"TEVRAK_GOOGLE_HOST", "google.sample.test"},
                            {"TEVRAK_PR_HOST", "prcode.sample.test"},
                            // English, whatever the caller's environment asks for.
                            {"LANGUAGE", ""},
                            {"LC_ALL", ""},
                            {"LC_MESSAGES", ""},
                            {"LANG", "C.UTF-8"},
                            // No settings file of the caller's.
                            {"XDG_CONFIG_HOME", "/nonexistent"}};
  }

  // Uses options_ as it stands at the call, so a test that changes the environment must do so
  // before the run it is meant for.
  testing::ProcessResult tevrak(std::vector<std::string> arguments) {
    return runProcess(tevrakProgram(), arguments, options_);
  }

  const TemporaryFolder data_;
  SampleWebServer server_;
  // Not const, because some tests change the environment or copy it to add an input.
  ProcessOptions options_;
};

TEST_F(AuditCommandTest, JsonHoldsEveryPartnerAndPlainProgressGoesToStderr) {
  // Ignoring taoci.example leaves 21 of the 22 partners. With --fail-on none the exit status stays
  // 0 although four of them fail.
  const auto result =
      tevrak({"audit", "chayuan.example", "--json", "--jobs", "4", "--ignore", "taoci.example", "--fail-on", "none"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const nlohmann::json json = nlohmann::json::parse(result.output);
  EXPECT_EQ(json["domain"], "chayuan.example");
  EXPECT_EQ(json["jobs"], 4);
  EXPECT_EQ(json["summary"]["partners"], 21);
  EXPECT_EQ(json["summary"]["linkingBack"], 9);
  // Each partner has one verdict: 4 + 2 + 0 + 1 + 5 + 1 + 1 + 1 + 6 = 21. A verdict that no
  // partner got is listed with 0 and not left out.
  EXPECT_EQ(json["summary"]["verdicts"], (nlohmann::json{{"failed", 4},
                                                         {"no-back-link", 2},
                                                         {"text-only", 0},
                                                         {"script-only", 1},
                                                         {"nofollow", 5},
                                                         {"link-farm", 1},
                                                         {"stale-snapshot", 1},
                                                         {"search-refused", 1},
                                                         {"ok", 6}}));
  // An assertion that ends the test, because the lines below index up to 20, and reading a const
  // json array past its end is undefined.
  ASSERT_EQ(json["partners"].size(), 21u);
  // The home page's https links, served over TLS by the sample web.
  EXPECT_EQ(json["partners"][19]["source"], "https");
  EXPECT_EQ(json["partners"][19]["host"], "www.zhihu.example");
  EXPECT_EQ(json["partners"][19]["verdict"], "ok");
  EXPECT_EQ(json["partners"][20]["host"], "www.chadao.example");
  EXPECT_EQ(json["partners"][20]["verdict"], "failed");
  EXPECT_EQ(json["partners"][20]["cause"], "tls");
  EXPECT_EQ(json["partners"][0]["source"], "getLinks");
  // JSON keeps the home page's order.
  EXPECT_EQ(json["partners"][1]["anchorText"], "美食天下");
  EXPECT_EQ(json["partners"][1]["snapshot"]["ageDays"], 2);
  EXPECT_TRUE(json["partners"][2]["kz"].is_null());  // Baidu has no snapshot
  // The raw answer is kept beside the reading made from it: the service's 1970-01-01 stays here,
  // while kz above is null.
  EXPECT_EQ(json["partners"][2]["answers"]["kz"], "1970-01-01");
  EXPECT_EQ(json["partners"][2]["snapshot"]["reading"], "none");
  EXPECT_EQ(json["ignored"][0]["host"], "taoci.example");
  EXPECT_FALSE(json["auditedAt"].get<std::string>().empty());
  // Standard error is no terminal here: plain lines, no bar.
  // A page and four queries a partner.
  EXPECT_NE(result.errors.find("audit: checking 21 partners (105 calls)\n"), std::string::npos);
  // The progress counter ends at the number of partners checked, so the ignored one is in neither
  // figure.
  EXPECT_NE(result.errors.find("[21/21] "), std::string::npos);
  EXPECT_EQ(result.errors.find('\r'), std::string::npos);
}

TEST_F(AuditCommandTest, CsvAndTable) {
  const auto csv = tevrak({"audit", "chayuan.example", "--csv"});
  // Without --fail-on the default verdicts apply, and this site has partners with some of them,
  // hence 3 and not 0.
  ASSERT_EQ(csv.exitCode, 3) << csv.errors;
  // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognize the
  // encoding of the Chinese text.
  EXPECT_TRUE(csv.output.starts_with("\xEF\xBB\xBFindex,group,anchor_text,"));
  // Starting the search at the line break proves that 10 is the first cell of its row. The 120 is
  // the number of outbound links that makes this partner a link farm.
  EXPECT_NE(csv.output.find(
                "\r\n10,2,剪纸艺术,http://jianzhi.example/,jianzhi.example,getLinks,link-farm,,yes,yes,,120,200,"),
            std::string::npos);
  EXPECT_NE(csv.output.find(",yuanyi.example,getLinks,failed,http-status,"), std::string::npos);

  // Into a pipe: every cell whole, each row on one line, no colour.
  const auto table = tevrak({"audit", "chayuan.example"});
  ASSERT_EQ(table.exitCode, 3) << table.errors;
  // Nothing is ignored in this run, so all 22 partners are counted.
  EXPECT_NE(table.output.find("\n22 partners, 9 with a followed link back ("), std::string::npos);
  EXPECT_NE(table.output.find("\n  2 partners do not link back: ask them or drop them\n"), std::string::npos);
  EXPECT_NE(table.output.find("\nAudited chayuan.example at 20"), std::string::npos);
  EXPECT_NE(table.output.find("failed: undecodable charset"), std::string::npos);
  EXPECT_NE(table.output.find("  failed: HTTP 404  "), std::string::npos);
  EXPECT_NE(table.output.find("\n22  failed: TLS "), std::string::npos) << table.output;
  EXPECT_EQ(table.output.find('\x1b'), std::string::npos);
  EXPECT_LT(table.output.find("yuanyi.example"), table.output.find("www.shanshui.example"));
  EXPECT_LT(table.output.find("www.shanshui.example"), table.output.find("meishi.example"));
}

TEST_F(AuditCommandTest, TheTableFitsEightyColumns) {
  // The width has to be given, because output into a pipe is otherwise not fitted to a screen and
  // its cells stay whole.
  const auto table = tevrak({"audit", "chayuan.example", "--width", "80", "--order", "page"});
  ASSERT_EQ(table.exitCode, 3) << table.errors;
  std::size_t lines = 0;
  for (std::size_t start = 0; start < table.output.size(); ++lines) {
    const std::size_t end = table.output.find('\n', start);
    const std::string line = table.output.substr(start, end - start);
    // Measured in terminal columns and not in bytes: a Chinese character takes three bytes in
    // UTF-8 but two columns on the screen.
    EXPECT_LE(displayWidth(line), 80u) << line;
    start = end + 1;
  }
  // Without this an empty table would pass, since the loop above would have no line to check.
  EXPECT_GT(lines, 20u);
  // The page's order, and the notes under their rows.
  EXPECT_LT(table.output.find("shanshui"), table.output.find("yuanyi.example"));
  EXPECT_NE(table.output.find("\n     120 outbound links, more than 100\n"), std::string::npos);
  const auto wide = tevrak({"audit", "chayuan.example", "--wide", "--width", "80"});
  // The note is searched for in one piece, so it must not be wrapped even though --width 80 is
  // given beside --wide.
  EXPECT_NE(wide.output.find("the page declares the charset x-no-such-charset, which no browser knows"),
            std::string::npos);
}

TEST_F(AuditCommandTest, TheExitStatusSaysWhetherAPartnerNeedsAttention) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // The pairs change one thing at a time. jianzhi.example is the only link farm, with 120 outbound
  // links: ignoring it turns 3 into 0, and so does --farm 200, because 120 no longer exceeds the
  // limit. "unlinked" is no verdict, which makes it a usage error, 2.
  const Case cases[] = {
      {{"audit", "chayuan.example", "--json"}, 3},
      {{"audit", "chayuan.example", "--json", "--fail-on", "none"}, 0},
      {{"audit", "chayuan.example", "--json", "--fail-on", "link-farm"}, 3},
      {{"audit", "chayuan.example", "--json", "--fail-on", "no-back-link,stale-snapshot"}, 3},
      {{"audit", "chayuan.example", "--json", "--ignore", "jianzhi.example", "--fail-on", "link-farm"}, 0},
      {{"audit", "chayuan.example", "--json", "--farm", "200", "--fail-on", "link-farm"}, 0},
      {{"audit", "chayuan.example", "--json", "--fail-on", "unlinked"}, 2},
      // Without the https partner that fails TLS, and the four that fail over http.
      {{"audit", "chayuan.example", "--json", "--http-only", "--fail-on", "failed", "--ignore", "yuanyi.example",
        "--ignore", "taoci.example", "--ignore", "wushu.example", "--ignore", "shici.example"},
       0},
      {{"audit", "chayuan.example", "--json", "--fail-on", "failed", "--ignore", "yuanyi.example", "--ignore",
        "taoci.example", "--ignore", "wushu.example", "--ignore", "shici.example"},
       3},
  };
  for (const Case& test : cases) {
    std::string line;
    for (const std::string& argument : test.arguments) line += argument + " ";
    // Adds the command to the message of a failed expectation; without it the cases could not be
    // told apart.
    SCOPED_TRACE(line);
    const auto result = tevrak(test.arguments);
    EXPECT_EQ(result.exitCode, test.exitCode) << result.errors;
  }
}

// What a webmaster pastes from the browser's address bar is the site.
TEST_F(AuditCommandTest, AnAddressIsReducedToItsDomain) {
  // The scheme is recognized in capitals too. The query goes together with the path, so the
  // message below names only the two parts.
  const auto result = tevrak({"audit", "HTTP://chayuan.example/index.html?from=1", "--json", "--fail-on", "none"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(nlohmann::json::parse(result.output)["domain"], "chayuan.example");
  EXPECT_NE(result.errors.find("audit: auditing chayuan.example: the scheme dropped, the path dropped\n"),
            std::string::npos)
      << result.errors;
  // Nothing is left once the scheme is dropped, so this is a usage error and no audit starts.
  const auto bad = tevrak({"audit", "http://"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.errors.find("not a domain"), std::string::npos) << bad.errors;
}

TEST_F(AuditCommandTest, TheConfigFileHoldsTheSameOptionsAndAnIgnoreList) {
  const TemporaryFolder folder("config");
  fs::create_directories(folder.path() / "tevrak");
  // The program looks for tevrak/config.toml below XDG_CONFIG_HOME. The unnamed stream is closed
  // at the end of the statement, so the file is complete before the child starts.
  std::ofstream(folder.path() / "tevrak" / "config.toml")
      << "# a webmaster's settings\nfail-on = \"none\"\nfarm = 200\nignore = [\"taoci.example\", \"wushu.example\"]\n";
  // The fixture's own XDG_CONFIG_HOME entry stays in the list. The test passes only if the entry
  // added later counts.
  options_.environment.push_back({"XDG_CONFIG_HOME", folder.path().string()});
  const auto result = tevrak({"audit", "chayuan.example", "--json"});
  // The status 0 shows that the file was read: without its fail-on = "none" this site gives 3.
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const nlohmann::json json = nlohmann::json::parse(result.output);
  EXPECT_EQ(json["ignored"].size(), 2u);
  EXPECT_EQ(json["rules"]["farmLimit"], 200);
  // The command line wins over the file, and its ignore list adds to the file's.
  const auto given =
      tevrak({"audit", "chayuan.example", "--json", "--fail-on", "failed", "--ignore", "yuanyi.example"});
  // --fail-on failed replaces the file's "none". Three of the five failing partners are now
  // ignored, two by the file and one here, so two remain and the status is 3.
  EXPECT_EQ(given.exitCode, 3);
  // Two hosts from the file and one from the command line: the lists are joined, while for a
  // single value such as fail-on the command line replaces the file's.
  EXPECT_EQ(nlohmann::json::parse(given.output)["ignored"].size(), 3u);

  const fs::path broken = folder.path() / "broken.toml";
  // Opening the stream again empties the file, so each case below sees only its own text.
  std::ofstream(broken) << "jobs = 4\nfarm = \"many\"\n";
  const auto wrongType = tevrak({"audit", "chayuan.example", "--config", broken.string()});
  EXPECT_EQ(wrongType.exitCode, 2);
  EXPECT_NE(wrongType.errors.find("farm must be a whole number"), std::string::npos) << wrongType.errors;
  // An array that is never closed is a syntax error, and the message has to give the line.
  std::ofstream(broken) << "jobs = [\n";
  const auto syntax = tevrak({"audit", "chayuan.example", "--config", broken.string()});
  EXPECT_EQ(syntax.exitCode, 2);
  EXPECT_NE(syntax.errors.find("line "), std::string::npos) << syntax.errors;
  std::ofstream(broken) << "job = 4\n";
  // An unknown name is an error, so a misspelt setting does not go unnoticed.
  EXPECT_NE(tevrak({"audit", "chayuan.example", "--config", broken.string()}).errors.find("no setting is called job"),
            std::string::npos);
  // A file named with --config must exist. The default one may be missing: the fixture points
  // XDG_CONFIG_HOME at a folder that does not exist, and the other tests run without complaint.
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--config", (folder.path() / "none.toml").string()}).exitCode, 2);
  // The file takes the command line's ranges.
  std::ofstream(broken) << "jobs = 0\n";
  const auto noJobs = tevrak({"audit", "chayuan.example", "--config", broken.string()});
  EXPECT_EQ(noJobs.exitCode, 2);
  EXPECT_NE(noJobs.errors.find("jobs must be a whole number from 1 to 256"), std::string::npos) << noJobs.errors;
  // A folder is no settings file, not an empty one.
  const auto aFolder = tevrak({"audit", "chayuan.example", "--config", folder.path().string()});
  EXPECT_EQ(aFolder.exitCode, 2);
  EXPECT_NE(aFolder.errors.find(folder.path().string() + ": is a folder, not a settings file"), std::string::npos)
      << aFolder.errors;
}

// Many sites in one run: the site leads every row, a site that cannot be
// read is reported beside those that could, and the exit status says so.
TEST_F(AuditCommandTest, ManySitesInOneRun) {
  // A copy, so that the standard input is given to this run alone and the later ones keep the
  // fixture's options.
  ProcessOptions batchInput = options_;
  // Comment lines, blank lines, leading blanks and a comment behind a name are all skipped, which
  // leaves two sites.
  batchInput.input = "# tonight's sites\nchayuan.example\n\n  taoci.example  # drops every connection\n";
  const auto csv = runProcess(tevrakProgram(), {"audit", "--batch", "-", "--csv"}, batchInput);
  // A site that could not be read outweighs partners that need attention: chayuan.example alone
  // would give 3, and the two together give 1.
  EXPECT_EQ(csv.exitCode, 1) << csv.errors;
  EXPECT_TRUE(csv.output.starts_with("\xEF\xBB\xBFsite,index,group,anchor_text,")) << csv.output.substr(0, 80);
  EXPECT_NE(csv.output.find("\r\nchayuan.example,10,2,剪纸艺术,http://jianzhi.example/,"), std::string::npos);
  EXPECT_NE(csv.errors.find("http://taoci.example/ could not be fetched"), std::string::npos) << csv.errors;

  const auto json = tevrak({"audit", "chayuan.example", "taoci.example", "no-such-site.example", "--json"});
  EXPECT_EQ(json.exitCode, 1) << json.errors;
  const auto document = nlohmann::json::parse(json.output);
  ASSERT_EQ(document["sites"].size(), 3u);
  EXPECT_EQ(document["sites"][0]["partners"].size(), 22u);
  // An unreadable site keeps its place in the list, with the failure noted and an empty list of
  // partners, so the entries match the order of the arguments.
  EXPECT_FALSE(document["sites"][1]["homePageFailure"].is_null());
  EXPECT_EQ(document["sites"][2]["partners"].size(), 0u);
  EXPECT_EQ(document["summary"]["sites"], 3);
  EXPECT_EQ(document["summary"]["failedSites"], 2);  // no-such-site.example answers 404

  // Each row a line, written as it is complete, and a line for the site
  // whose home page failed. A site named twice is audited once, and the rows
  // name their own site.
  const auto lines = tevrak(
      {"audit", "no-such-site.example", "NO-SUCH-SITE.example", "chayuan.example", "--jsonl", "--fail-on", "none"});
  // --fail-on none concerns the verdicts on partners only; the unreadable home page still gives 1.
  EXPECT_EQ(lines.exitCode, 1) << lines.errors;
  std::istringstream in(lines.output);
  std::size_t rows = 0, failedSites = 0;
  for (std::string line; std::getline(in, line);) {
    // parse() throws on text that is no complete JSON value, so a row broken over two lines would
    // fail the test here.
    const auto row = nlohmann::json::parse(line);
    if (row.contains("homePageFailure")) {
      EXPECT_EQ(row["site"], "no-such-site.example");
      ++failedSites;
      continue;
    }
    EXPECT_EQ(row["site"], "chayuan.example");
    EXPECT_TRUE(row.contains("verdict"));
    ++rows;
  }
  EXPECT_EQ(rows, 22u);
  // Three names were given but only two sites: the spelling in capitals is the same site, so its
  // failure is reported once.
  EXPECT_EQ(failedSites, 1u);

  const TemporaryFolder folder("audit-batch-html");
  // Only the parent exists at this point; the program creates the folder itself. With several
  // sites --html names a folder, which gets an index and a page for each site that could be read.
  const fs::path reports = folder.path() / "reports";
  const auto html = tevrak({"audit", "chayuan.example", "no-such-site.example", "--html", reports.string()});
  EXPECT_EQ(html.exitCode, 1) << html.errors;
  const std::string index = readFile(reports / "index.html");
  // The link is relative, so the reports still find each other when the folder is moved.
  EXPECT_NE(index.find("<a href=\"chayuan.example.html\">chayuan.example</a>"), std::string::npos) << index;
  EXPECT_NE(readFile(reports / "chayuan.example.html").find("jianzhi.example"), std::string::npos);
  // The tables in turn, then the batch's summary.
  EXPECT_LT(html.output.find("Audited chayuan.example"), html.output.find("Audited no-such-site.example"));
  EXPECT_NE(html.output.find("\n2 sites, 22 partners, "), std::string::npos) << html.output;
}

// /dev/full fails every write as a full disk does: the report that could
// not be written says so, and names where it was going.
TEST_F(AuditCommandTest, AFullDiskIsSaidSoWithTheFile) {
  // --fail-on none rules out the status 3, so the 2 can be put down to the failed write.
  const auto html = tevrak({"audit", "chayuan.example", "--fail-on", "none", "--html", "/dev/full"});
  EXPECT_EQ(html.exitCode, 2);
  EXPECT_NE(html.errors.find("tevrak: cannot write /dev/full: the disk is full\n"), std::string::npos) << html.errors;
  // A shell is needed to point the standard output at /dev/full. The argument after the script
  // becomes $0, so the program's path needs no quoting of its own, and exec puts the program in
  // the shell's place, so the status is the program's.
  const auto json = runProcess(
      "/bin/sh",
      {"-c", "exec \"$0\" audit chayuan.example --fail-on none --json > /dev/full", tevrakProgram().string()},
      options_);
  EXPECT_EQ(json.exitCode, 2);
  EXPECT_NE(json.errors.find("tevrak: cannot write the standard output: the disk is full\n"), std::string::npos)
      << json.errors;
}

TEST_F(AuditCommandTest, FailuresAndUsage) {
  const auto unreachable = tevrak({"audit", "taoci.example"});
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_NE(unreachable.errors.find("could not be fetched"), std::string::npos) << unreachable.errors;
  // Only the error: no progress line for the partners that were never found.
  EXPECT_EQ(unreachable.errors.find("checking"), std::string::npos) << unreachable.errors;
  // The error has to be the very first output, with no progress line or notice ahead of it.
  EXPECT_TRUE(unreachable.errors.starts_with("tevrak: the home page")) << unreachable.errors;
  EXPECT_EQ(tevrak({"audit"}).exitCode, 2);
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--jobs", "0"}).exitCode, 2);
  // Only one output format can be chosen, so two of them are a usage error.
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--json", "--csv"}).exitCode, 2);
  const TemporaryFolder folder("audit-html");
  // The folder "no" does not exist, and for a single site the program does not create it, so the
  // report cannot be opened.
  const auto unwritable = tevrak({"audit", "chayuan.example", "--html", (folder.path() / "no" / "dir.html").string()});
  EXPECT_EQ(unwritable.exitCode, 2);
  // The help holds the legend and the exit codes.
  const auto help = tevrak({"audit", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("search refused (search-refused): "), std::string::npos);
  EXPECT_NE(help.output.find("3 when one does"), std::string::npos);
}

// A home page whose charset name is an escape sequence: the audit fails on
// it, and the error line shows the sequence instead of sending it to the
// terminal.
TEST(AuditHostileHomePageTest, TheErrorLineShowsThePagesControlsAsEscapes) {
  // Gives the same page to each request, whatever host it names, so evil.example needs no route.
  // The charset holds a sequence that sets the terminal's title (ESC ] 0 up to BEL), one that
  // clears the screen (ESC [ 2 J) and U+202E, which turns the direction of the text.
  localweb::LocalWebServer server([](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    writer.send({200,
                 "OK",
                 {{"Content-Type", "text/html"}},
                 "<meta charset=x\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE><a href=\"http://p.example/\">p</a>"});
  });
  ProcessOptions options;
  // The local server is the proxy for http only, which is enough because the home page is fetched
  // over http.
  options.environment = {{"http_proxy", server.origin()}, {"no_proxy", ""}, {"NO_PROXY", ""}};
  const auto result = runProcess(tevrakProgram(), {"audit", "evil.example"}, options);
  EXPECT_EQ(result.exitCode, 1) << result.errors;
  EXPECT_NE(result.errors.find("x\\x1b]0;owned\\x07\\x1b[2J\\u202e"), std::string::npos) << result.errors;
  // Looks for the raw bytes ESC and BEL anywhere in the output, so another message that repeats
  // the charset unescaped would be caught too.
  EXPECT_EQ(result.errors.find_first_of("\x1b\x07"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("\xE2\x80\xAE"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("checking"), std::string::npos) << result.errors;
}

// The demo serves the sample web itself and sets its own proxy, whatever
// proxy the caller's environment names.
TEST(DemoCommandTest, AuditsTheSampleWebAndWritesTheReport) {
  const TemporaryFolder folder("demo");
  const fs::path report = folder.path() / "demo-audit.html";
  ProcessOptions options;
  options.environment = {
      {"http_proxy", "http://127.0.0.1:9"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C.UTF-8"}};
  const auto result = runProcess(tevrakProgram(), {"demo", "--html", report.string()}, options);
  // The demo ends with 0 although the same 22 partners make an audit with default settings end
  // with 3.
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.output.find("山水旅游网"), std::string::npos);
  EXPECT_NE(result.output.find("22 partners, 9 with a followed link back"), std::string::npos);
  // What the README's first command shows in a Chinese environment.
  ProcessOptions chinese;
  chinese.environment = {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}};
  const auto inChinese = runProcess(tevrakProgram(), {"demo", "--html", ""}, chinese);
  ASSERT_EQ(inChinese.exitCode, 0) << inChinese.errors;
  EXPECT_NE(inChinese.output.find("22 个友链，9 个有有效反链"), std::string::npos) << inChinese.output;
  EXPECT_NE(result.errors.find("wrote " + report.string()), std::string::npos);
  const std::string html = readFile(report);
  // Finds the count in the summary of the written report, so the file has to agree with the text
  // output checked above.
  EXPECT_NE(html.find("<li class=\"partners\"><b>22</b>partners</li>"), std::string::npos);

  // A sample web folder that does not exist is a usage error, 2, and the bundled one is not taken
  // in its place.
  const auto missing = runProcess(tevrakProgram(), {"demo", "--sampleweb", (folder.path() / "none").string()});
  EXPECT_EQ(missing.exitCode, 2);
}

// Chinese where the environment asks for it, though this machine may have
// no Chinese locale at all; --lang forces either; JSON stays English.
TEST_F(AuditCommandTest, LabelsFollowTheLanguage) {
  for (auto& [name, value] : options_.environment) {
    // Changes the fixture's entry in place, for all runs below. LC_ALL, LC_MESSAGES and LANGUAGE
    // would take precedence over LANG, so they must stay empty for this value to count.
    if (name == "LANG") value = "zh_CN.UTF-8";
  }
  const auto chinese = tevrak({"audit", "chayuan.example", "--fail-on", "none"});
  ASSERT_EQ(chinese.exitCode, 0) << chinese.errors;
  for (const char* label :
       {"结论", "友链", "无反链", "链接农场", "无快照", "拒绝查询", "个友链没有反链：联系对方或删除"}) {
    EXPECT_NE(chinese.output.find(label), std::string::npos) << label << "\n" << chinese.output;
  }
  // No English label may be left among the Chinese ones.
  EXPECT_EQ(chinese.output.find("no link back"), std::string::npos);

  // The option wins over LANG, which still asks for Chinese.
  const auto english = tevrak({"audit", "chayuan.example", "--fail-on", "none", "--lang", "en"});
  EXPECT_NE(english.output.find("no link back"), std::string::npos);
  EXPECT_EQ(english.output.find("无反链"), std::string::npos);

  // --lang is accepted before the command as well as after it.
  const auto json = tevrak({"--lang", "zh", "audit", "chayuan.example", "--json", "--fail-on", "none"});
  ASSERT_EQ(json.exitCode, 0) << json.errors;
  const nlohmann::json document = nlohmann::json::parse(json.output);
  // Verdict names and keys in JSON are identifiers for programs, so they must not follow the
  // language.
  EXPECT_EQ(document["partners"][4]["verdict"], "no-back-link");
  EXPECT_TRUE(document["summary"].contains("linkingBack"));

  const auto help = tevrak({"audit", "--help", "--lang", "zh"});
  EXPECT_NE(help.output.find("退出状态"), std::string::npos) << help.output;
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--lang", "fr"}).exitCode, 2);
}

// Tries fixed folders and does not search PATH. The name "chromium" is looked for in all three
// folders before "chromium-browser", and the first match wins. With no match the browser test is
// skipped and not failed.
std::optional<fs::path> findChromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/snap/bin"}) {
      const fs::path candidate = fs::path(folder) / name;
      if (fs::exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// After the page has loaded, writes what the browser made of it into the
// page itself, where --dump-dom shows it: rows drawn, images decoded, and
// the colour of one pixel inside the disc of each kind of image.
constexpr const char* kProbe = R"js(
<script>
window.addEventListener("load", () => {
  const table = document.getElementById("partners");
  const images = [...document.querySelectorAll("img")];
  const canvas = document.createElement("canvas");
  canvas.width = 16;
  canvas.height = 16;
  const context = canvas.getContext("2d");
  const colours = {};
  for (const image of images) {
    context.clearRect(0, 0, 16, 16);
    context.drawImage(image, 0, 0);
    colours[image.alt] = [...context.getImageData(7, 2, 1, 1).data].join(",");
  }
  const firstRow = table.querySelector("tr.row");
  const layout = {
    pageOverflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    frameOverflow: document.querySelector(".frame").scrollWidth - document.querySelector(".frame").clientWidth,
    tableOverflow: table.scrollWidth - document.querySelector(".frame").clientWidth,
    // Cells whose content is wider than the cell: text that did not wrap.
    cellsOverflowing: [...table.querySelectorAll("td")].filter((cell) => cell.scrollWidth > cell.clientWidth + 1)
                          .map((cell) => cell.className + ": " + cell.textContent.slice(0, 40)),
    rowDisplay: getComputedStyle(firstRow).display,
    firstVerdict: firstRow.dataset.verdict,
  };
  // A click on the Outbound title sorts every row by it, numbers as numbers.
  table.querySelectorAll("thead th")[6].click();
  const sorted = [...table.querySelectorAll("tr.row")].map((row) => row.cells[6].dataset.sort);
  const probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = JSON.stringify({
    layout,
    sortedOutbound: sorted.slice(-2),
    blockHeadsAfterSort: table.querySelectorAll("tr.block-head").length,
    rows: table.querySelectorAll("tr.row").length,
    groups: table.querySelectorAll("tbody.block").length,
    rowsDrawn: [...table.querySelectorAll("tr.row")].filter((row) => row.getBoundingClientRect().height > 0).length,
    images: images.length,
    decoded: images.every((image) => image.complete && image.naturalWidth === 16 && image.naturalHeight === 16),
    colours,
  });
  document.body.appendChild(probe);
});
</script>
)js";

// What a browser makes of the page at a width: the probe's findings.
nlohmann::json probeInBrowser(const fs::path& chromium, const std::vector<std::string>& flags,
                              const ProcessOptions& browser, const fs::path& page, int width) {
  std::vector<std::string> dump = flags;
  // --dump-dom prints the document after its scripts have run, including the element that the
  // probe added. The virtual time budget lets the page's timers run up to five seconds ahead
  // without waiting that long.
  dump.insert(dump.end(), {"--window-size=" + std::to_string(width) + ",1000", "--virtual-time-budget=5000",
                           "--dump-dom", "file://" + page.string()});
  ProcessOptions limit = browser;
  // Ends a browser that hangs, so that it cannot hold up the whole test run.
  limit.timeLimit = std::chrono::seconds(90);
  const auto dom = runProcess(chromium, dump, limit);
  EXPECT_EQ(dom.exitCode, 0) << dom.errors;
  const std::size_t start = dom.output.find("<pre id=\"probe\">");
  // The element is missing when the load event did not come or the probe threw. Its source cannot
  // be mistaken for the result, because the script never spells out this tag.
  if (start == std::string::npos) {
    ADD_FAILURE() << dom.output.substr(0, 2000) << dom.errors;
    // Becomes a JSON null, which the caller has to check for before reading fields.
    return nullptr;
  }
  const std::size_t end = dom.output.find("</pre>", start);
  // 16 is the length of the opening tag <pre id="probe">, so parsing starts at the first character
  // of the JSON.
  return nlohmann::json::parse(dom.output.substr(start + 16, end - start - 16));
}

TEST(HtmlReportInBrowserTest, RendersTheTableAndTheImagesAtEveryWidth) {
  const auto chromium = findChromium();
  if (!chromium) GTEST_SKIP() << "chromium is not installed (scripts/setup installs Debian's chromium package)";
  const testing::BrowserFonts fonts = testing::browserFonts();
  if (!fonts.missing.empty()) GTEST_SKIP() << "the browser tests' fonts are not installed: " << fonts.missing;
  ProcessOptions browser;
  // The test's own font configuration, so that text widths and line breaks do not depend on the
  // fonts this machine happens to use.
  browser.environment = {{"FONTCONFIG_FILE", fonts.config.string()}};
  const TemporaryFolder folder("browser");
  const fs::path report = folder.path() / "report.html";
  // With the sample web's ledger: its cell is the widest table the report draws.
  const auto demo = runProcess(tevrakProgram(), {"demo", "--ledger", "--html", report.string()});
  ASSERT_EQ(demo.exitCode, 0) << demo.errors;
  std::string html = readFile(report);
  // The page's own script, and no other.
  ASSERT_EQ(html.find("<script"), html.rfind("<script"));
  // The probe goes in front of the last </body>, so the page's own script comes first and can set
  // up the sorting that the probe's click needs. A report without the tag would make insert()
  // throw.
  html.insert(html.rfind("</body>"), kProbe);
  // The probe goes into a copy; the screenshot at the end is taken of the report as it was
  // written.
  const fs::path probed = folder.path() / "probed.html";
  std::ofstream(probed, std::ios::binary) << html;

  // A closed network: nothing in the background, a profile of its own.
  std::vector<std::string> flags = {"--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--disable-dev-shm-usage",
                                    "--user-data-dir=" + (folder.path() / "profile").string()};
  // Chromium refuses to start as root while its sandbox is on, as happens in many containers.
  if (::geteuid() == 0) flags.push_back("--no-sandbox");

  const nlohmann::json wide = probeInBrowser(*chromium, flags, browser, probed, 1400);
  ASSERT_FALSE(wide.is_null());
  EXPECT_EQ(wide["rows"], 22);
  // Counted after the probe's click on the Outbound title: sorting removes the groups' heading
  // rows but keeps the three groups themselves.
  EXPECT_EQ(wide["groups"], 3);
  EXPECT_EQ(wide["rowsDrawn"], 22);
  EXPECT_GT(wide["images"].get<int>(), 10);
  EXPECT_EQ(wide["decoded"], true);
  // Red, green, blue and alpha of the pixel at (7, 2), looked up by the image's alt text: an
  // opaque green for "yes" and an opaque red for "no".
  EXPECT_EQ(wide["colours"]["yes"], "46,160,67,255");
  EXPECT_EQ(wide["colours"]["no"], "207,34,46,255");
  // Nothing cut off at 1400 pixels: the page and the table fit.
  EXPECT_LE(wide["layout"]["pageOverflow"].get<int>(), 0) << wide;
  EXPECT_LE(wide["layout"]["frameOverflow"].get<int>(), 0) << wide;
  EXPECT_LE(wide["layout"]["tableOverflow"].get<int>(), 0) << wide;
  // Lists the class and the first 40 characters of each cell whose content is over a pixel wider
  // than the cell, so a failure shows which text did not wrap.
  EXPECT_EQ(wide["layout"]["cellsOverflowing"], nlohmann::json::array()) << wide;
  EXPECT_EQ(wide["layout"]["rowDisplay"], "table-row");
  // Read before the click, so this is the report's own order, in which a failed partner leads.
  EXPECT_EQ(wide["layout"]["firstVerdict"], "failed");
  // The last two values after an ascending sort. Compared as text, "120" would come before "6", so
  // this order proves that numbers are compared.
  EXPECT_EQ(wide["sortedOutbound"], (nlohmann::json{"6", "120"}));
  EXPECT_EQ(wide["blockHeadsAfterSort"], 0);

  // On a phone each row is a card, and the page is no wider than the screen
  // (a headless window may be wider than asked, but stays under 700 pixels).
  const nlohmann::json phone = probeInBrowser(*chromium, flags, browser, probed, 390);
  ASSERT_FALSE(phone.is_null());
  EXPECT_EQ(phone["layout"]["rowDisplay"], "block");
  EXPECT_LE(phone["layout"]["pageOverflow"].get<int>(), 0) << phone;
  EXPECT_EQ(phone["layout"]["cellsOverflowing"], nlohmann::json::array()) << phone;

  // Starts again from the common flags, because probeInBrowser() added its own to a copy.
  std::vector<std::string> shot = flags;
  const fs::path screenshot = folder.path() / "report.png";
  shot.insert(shot.end(),
              {"--window-size=1400,1000", "--screenshot=" + screenshot.string(), "file://" + report.string()});
  ProcessOptions limit = browser;
  limit.timeLimit = std::chrono::seconds(90);
  const auto picture = runProcess(*chromium, shot, limit);
  ASSERT_EQ(picture.exitCode, 0) << picture.errors;
  // A PNG of the window's size: the width is the IHDR chunk's first field.
  const std::string png = readFile(screenshot);
  // The signature takes 8 bytes, the chunk's length and type 8 more, and width and height 4 each,
  // 24 in all. It must hold before the bytes below are read.
  ASSERT_GE(png.size(), 24u);
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  // The step through unsigned char matters where char is signed: a byte from 0x80 up would
  // otherwise become a huge unsigned number.
  const auto byte = [&png](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(png[at])); };
  // PNG stores the highest byte first: 1400 is 0, 0, 5, 120, and 5 * 256 + 120 = 1400.
  EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), 1400u);
}

}  // namespace
}  // namespace tevrak::tools
