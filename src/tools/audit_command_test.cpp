// The audit and demo commands as a webmaster runs them: the tevrak program
// in a child process, and its HTML report opened in a headless browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "localweb/local_web_server.h"
#include "localweb/sample_web_server.h"
#include "testing/process_runner.h"

namespace tevrak::tools {

using localweb::SampleRoute;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::runProcess;
using testing::tevrakProgram;

// Binary mode keeps the bytes of a PNG unchanged. A file that cannot be opened gives an empty
// string, so the caller's check on the contents fails instead of this function.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A fresh folder, removed afterwards.
class TemporaryFolder {
 public:
  // The process id keeps test programs that run at the same time apart, and the first remove_all
  // clears what an ended process with the same id left behind. Within one process each live folder
  // needs its own name: a second object with the same name would empty the first one's folder.
  explicit TemporaryFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("tevrak-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The overload with an error code does not throw when the removal fails, since an exception
  // leaving a destructor would end the test program.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const noexcept { return path_; }

 private:
  fs::path path_;
};

// The bundled sample web on a local server, and the environment that makes
// a child tevrak use it.
class AuditCommandTest : public ::testing::Test {
 protected:
  AuditCommandTest()
      : data_("audit-data"), server_(SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt")) {
    // Every tevrak the fixture starts gets this environment. The proxy variable sends its http
    // requests to the local server, and no_proxy is replaced in both spellings so that the
    // caller's exceptions cannot steer requests around it. The three search services get sample
    // host names for the same reason.
    options_.environment = {{"XDG_DATA_HOME", data_.path().string()},
                            {"TEVRAK_HISTORY", ""},
                            {"http_proxy", server_.origin()},
                            {"no_proxy", ""},
                            {"NO_PROXY", ""},
                            {"TEVRAK_BAIDU_HOST", "baidu.sample.test"},
                            {"TEVRAK_GOOGLE_HOST", "google.sample.test"},
                            {"TEVRAK_PR_HOST", "prcode.sample.test"}};
  }

  testing::ProcessResult tevrak(std::vector<std::string> arguments) {
    return runProcess(tevrakProgram(), arguments, options_);
  }

  // Members are destroyed in reverse order, so the server goes before the data folder does.
  const TemporaryFolder data_;
  SampleWebServer server_;
  ProcessOptions options_;
};

TEST_F(AuditCommandTest, JsonHoldsEveryPartnerAndPlainProgressGoesToStderr) {
  // The sample page has 18 partners; ignoring taoci.example leaves 17. That host is one of the
  // failing ones, so 3 failures are expected here where the full table below counts 4.
  const auto result = tevrak({"audit", "chayuan.example", "--json", "--jobs", "4", "--ignore", "taoci.example"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const nlohmann::json json = nlohmann::json::parse(result.output);
  EXPECT_EQ(json["domain"], "chayuan.example");
  EXPECT_EQ(json["jobs"], 4);
  EXPECT_EQ(json["summary"], (nlohmann::json{{"partners", 17}, {"checked", 17}, {"linkingBack", 12},
                                             {"nofollow", 4}, {"failed", 3}}));
  // An ASSERT, because the lines below index this array, and reading a const json array past its
  // end is undefined.
  ASSERT_EQ(json["partners"].size(), 17u);
  EXPECT_EQ(json["partners"][1]["anchorText"], "美食天下");
  EXPECT_EQ(json["partners"][1]["kz"], "2024-6-2");
  EXPECT_EQ(json["ignored"][0]["host"], "taoci.example");
  // Standard error is no terminal here: plain lines, no bar.
  EXPECT_NE(result.errors.find("audit: checking 17 partners\n"), std::string::npos);
  // The last progress line shows that the count reaches the number of partners checked, without
  // the ignored one.
  EXPECT_NE(result.errors.find("[17/17] "), std::string::npos);
  EXPECT_EQ(result.errors.find('\r'), std::string::npos);
}

TEST_F(AuditCommandTest, CsvAndTable) {
  const auto csv = tevrak({"audit", "chayuan.example", "--csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.errors;
  // The text starts with the three bytes of the UTF-8 byte-order mark. The escape \xBF ends there
  // only because the next letter, i, is no hexadecimal digit; a header beginning with a to f would
  // be read as part of it.
  EXPECT_TRUE(csv.output.starts_with("\xEF\xBB\xBFindex,group,anchor_text,"));
  // The leading line break ties the match to the start of a row, so that the 10 cannot be the end
  // of a longer number, and also checks that rows end in CR LF.
  EXPECT_NE(csv.output.find("\r\n10,2,剪纸艺术,http://jianzhi.example/,jianzhi.example,ok,yes,yes,,120,200,"),
            std::string::npos);

  const auto table = tevrak({"audit", "chayuan.example"});
  ASSERT_EQ(table.exitCode, 0) << table.errors;
  EXPECT_NE(table.output.find("18 partners: 12 link back, 4 nofollow, 4 failed"), std::string::npos);
  EXPECT_EQ(table.output.find('\x1b'), std::string::npos);  // no colour into a pipe
}

TEST_F(AuditCommandTest, FailuresAndUsage) {
  // As a home page, the partner that fails in the audits above ends the whole audit with exit code
  // 1. The usage and set-up errors further down give 2 instead.
  const auto unreachable = tevrak({"audit", "taoci.example"});
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_NE(unreachable.errors.find("could not be fetched"), std::string::npos) << unreachable.errors;
  // Only the error: no progress line for the partners that were never found.
  EXPECT_EQ(unreachable.errors.find("checking"), std::string::npos) << unreachable.errors;
  EXPECT_TRUE(unreachable.errors.starts_with("tevrak: the home page")) << unreachable.errors;
  // The first of three command lines refused for different reasons: no site at all, a value below
  // the range of --jobs, and two output formats that exclude each other.
  EXPECT_EQ(tevrak({"audit"}).exitCode, 2);
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--jobs", "0"}).exitCode, 2);
  EXPECT_EQ(tevrak({"audit", "chayuan.example", "--json", "--csv"}).exitCode, 2);
  const TemporaryFolder folder("audit-html");
  // The folder "no" does not exist, so the report file cannot be created.
  const auto unwritable = tevrak({"audit", "chayuan.example", "--html", (folder.path() / "no" / "dir.html").string()});
  EXPECT_EQ(unwritable.exitCode, 2);
}

// A home page whose charset name is an escape sequence: the audit fails on
// it, and the error line shows the sequence instead of sending it to the
// terminal.
TEST(AuditHostileHomePageTest, TheErrorLineShowsThePagesControlsAsEscapes) {
  // Serves as the proxy and gives the same page for every request, so evil.example needs no name
  // lookup.
  localweb::LocalWebServer server([](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    // The charset name holds a terminal title sequence (ESC ] 0 up to BEL), a clear-screen
    // sequence (ESC [2J) and the bytes E2 80 AE, which are U+202E, the right-to-left override, in
    // UTF-8.
    writer.send({200, "OK", {{"Content-Type", "text/html"}},
                 "<meta charset=x\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE><a href=\"http://p.example/\">p</a>"});
  });
  ProcessOptions options;
  options.environment = {{"http_proxy", server.origin()}, {"no_proxy", ""}, {"NO_PROXY", ""}};
  const auto result = runProcess(tevrakProgram(), {"audit", "evil.example"}, options);
  EXPECT_EQ(result.exitCode, 1) << result.errors;
  EXPECT_NE(result.errors.find("x\\x1b]0;owned\\x07\\x1b[2J\\u202e"), std::string::npos) << result.errors;
  // find_first_of looks for either byte, so a single raw ESC or BEL anywhere in standard error
  // fails the test.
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
  // The sample web is not at this address, so the audit below could not succeed if the demo kept
  // the caller's proxy.
  options.environment = {{"http_proxy", "http://127.0.0.1:9"}};
  const auto result = runProcess(tevrakProgram(), {"demo", "--html", report.string()}, options);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.output.find("山水旅游网"), std::string::npos);
  EXPECT_NE(result.output.find("18 partners: 12 link back, 4 nofollow, 4 failed"), std::string::npos);
  EXPECT_NE(result.errors.find("wrote " + report.string()), std::string::npos);
  const std::string html = readFile(report);
  // The HTML report must give the same number of partners as the table on standard output.
  EXPECT_NE(html.find("<li class=\"partners\"><b>18</b>partners</li>"), std::string::npos);

  // A sample folder that does not exist is a set-up error, hence 2 and not 1.
  const auto missing = runProcess(tevrakProgram(), {"demo", "--sampleweb", (folder.path() / "none").string()});
  EXPECT_EQ(missing.exitCode, 2);
}

// Tries the name chromium in all three folders before chromium-browser, and returns nullopt when
// neither exists, which makes the browser test skip itself.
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
  const probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = JSON.stringify({
    rows: table.querySelectorAll("tbody tr:not(.group-head)").length,
    groups: table.querySelectorAll("tbody.group").length,
    tableHeight: table.getBoundingClientRect().height,
    images: images.length,
    decoded: images.every((image) => image.complete && image.naturalWidth === 16 && image.naturalHeight === 16),
    colours,
  });
  document.body.appendChild(probe);
});
</script>
)js";

// Works in two passes over one report. The first loads a copy with the probe script added, and
// reads the script's findings back from the dumped page; the second takes a screenshot of the
// report as it was written.
TEST(HtmlReportInBrowserTest, RendersTheTableAndTheImages) {
  const auto chromium = findChromium();
  if (!chromium) GTEST_SKIP() << "chromium is not installed (scripts/setup installs Debian's chromium package)";
  const TemporaryFolder folder("browser");
  const fs::path report = folder.path() / "report.html";
  const auto demo = runProcess(tevrakProgram(), {"demo", "--html", report.string()});
  ASSERT_EQ(demo.exitCode, 0) << demo.errors;
  std::string html = readFile(report);
  // The report must hold no script of its own, so whatever the probe finds was drawn from plain
  // HTML.
  ASSERT_EQ(html.find("<script"), std::string::npos);
  // rfind takes the last closing tag, so the probe comes after the table and the images. Without
  // such a tag, insert throws and the test fails.
  html.insert(html.rfind("</body>"), kProbe);
  const fs::path probed = folder.path() / "probed.html";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // browser opens it.
  std::ofstream(probed, std::ios::binary) << html;

  // A closed network: nothing in the background, a profile of its own.
  std::vector<std::string> flags = {"--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--disable-dev-shm-usage",
                                    "--user-data-dir=" + (folder.path() / "profile").string(),
                                    "--window-size=1400,1000"};
  // Chromium refuses to start as root with its sandbox on, as happens in many containers.
  if (::geteuid() == 0) flags.push_back("--no-sandbox");
  ProcessOptions limit;
  limit.timeLimit = std::chrono::seconds(90);

  std::vector<std::string> dump = flags;
  // The virtual time budget lets the page's load event and the probe run before the page is
  // dumped.
  dump.insert(dump.end(), {"--virtual-time-budget=5000", "--dump-dom", "file://" + probed.string()});
  const auto dom = runProcess(*chromium, dump, limit);
  ASSERT_EQ(dom.exitCode, 0) << dom.errors;
  // The script builds this element through calls and never spells out the tag, so the search
  // cannot stop at the script's own source in the dump.
  const std::size_t start = dom.output.find("<pre id=\"probe\">");
  ASSERT_NE(start, std::string::npos) << dom.output.substr(0, 2000) << dom.errors;
  const std::size_t end = dom.output.find("</pre>", start);
  // 16 is the length of the opening tag. With start at 100 and end at 150, the JSON is the 34
  // characters from position 116.
  const nlohmann::json probe = nlohmann::json::parse(dom.output.substr(start + 16, end - start - 16));
  EXPECT_EQ(probe["rows"], 18);
  EXPECT_EQ(probe["groups"], 2);
  // Asks for more than 10 pixels a row on average, which a collapsed table would not reach.
  EXPECT_GT(probe["tableHeight"].get<double>(), 18 * 10.0);
  EXPECT_GT(probe["images"].get<int>(), 10);
  EXPECT_EQ(probe["decoded"], true);
  // Red, green, blue and alpha of the pixel at x 7, y 2, found under the image's alt text; alpha
  // 255 means fully opaque.
  EXPECT_EQ(probe["colours"]["yes"], "46,160,67,255");
  EXPECT_EQ(probe["colours"]["no"], "207,34,46,255");

  std::vector<std::string> shot = flags;
  const fs::path screenshot = folder.path() / "report.png";
  // Opens the report itself and not the probed copy, so the picture shows no probe text.
  shot.insert(shot.end(), {"--screenshot=" + screenshot.string(), "file://" + report.string()});
  const auto picture = runProcess(*chromium, shot, limit);
  ASSERT_EQ(picture.exitCode, 0) << picture.errors;
  const std::string png = readFile(screenshot);
  // The eight bytes that begin every PNG file. The size check after it is only a rough lower
  // bound, not a comparison of pictures.
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_GT(png.size(), 10000u);
}

}  // namespace
}  // namespace tevrak::tools
