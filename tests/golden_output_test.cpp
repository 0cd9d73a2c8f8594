// The outputs of tevrak audit and tevrak demo on the sample web, held to the
// files of tests/golden/, so that moving code under the commands cannot
// change a byte of what a webmaster reads. What differs from run to run is
// masked first: timings, the dates and clock times (the search stand-ins
// date their snapshots from today), and the notes of a retry, which the
// sample web's dropped connections bring now to one partner, now to
// another; and the trend chart, which places each audit by its time. TEVRAK_UPDATE_GOLDEN=1 writes the files anew from
// this build.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/json_text.h"
#include "localweb/sample_web_server.h"
#include "testing/process_runner.h"
#include "testing/temporary_folder.h"

namespace tevrak::tools {
namespace {

namespace fs = std::filesystem;
using localweb::SampleWebRoutes;
using localweb::SampleWebServer;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::readWholeFile;
using testing::runProcess;
using testing::TemporaryFolder;
using testing::tevrakProgram;

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The length of a run of digits at text[at], at most `most`.
std::size_t digitsAt(const std::string& text, std::size_t at, std::size_t most = std::string::npos) {
  std::size_t n = 0;
  while (at + n < text.size() && n < most && isDigit(text[at + n])) ++n;
  return n;
}

// 2027-01-03, 2027-1-3 -> DATE; 08:01:48 with a zone of +0000 or +00:00
// after it, at a space or not -> CLOCK.
std::string maskDatesAndClocks(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool boundary = i == 0 || !isDigit(text[i - 1]);
    if (boundary && digitsAt(text, i, 5) == 4 && i + 4 < text.size() && text[i + 4] == '-') {
      const std::size_t month = digitsAt(text, i + 5, 3);
      const std::size_t dayAt = i + 5 + month;
      if (month >= 1 && month <= 2 && dayAt < text.size() && text[dayAt] == '-') {
        const std::size_t day = digitsAt(text, dayAt + 1, 3);
        if (day >= 1 && day <= 2) {
          out += "DATE";
          i = dayAt + 1 + day;
          continue;
        }
      }
    }
    if (boundary && digitsAt(text, i, 3) == 2 && text.compare(i + 2, 1, ":") == 0 && digitsAt(text, i + 3, 3) == 2 &&
        text.compare(i + 5, 1, ":") == 0 && digitsAt(text, i + 6, 3) == 2) {
      out += "CLOCK";
      i += 8;
      std::size_t zone = i < text.size() && text[i] == ' ' ? i + 1 : i;
      if (zone < text.size() && (text[zone] == '+' || text[zone] == '-')) {
        if (digitsAt(text, zone + 1, 5) == 4) {
          i = zone + 5;
        } else if (digitsAt(text, zone + 1, 3) == 2 && text.compare(zone + 3, 1, ":") == 0 &&
                   digitsAt(text, zone + 4, 3) == 2) {
          i = zone + 6;
        }
      }
      continue;
    }
    out += text[i++];
  }
  return out;
}

// "1.50 s", "0 ms" -> TIME, the spaces that right-align it in a table
// column taken down to one, since the column's width follows the longest.
std::string maskDurations(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isDigit(text[i]) && (i == 0 || (!isWordCharacter(text[i - 1]) && text[i - 1] != '.'))) {
      std::size_t end = i + digitsAt(text, i);
      if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) end += 1 + digitsAt(text, end + 1);
      bool masked = false;
      for (const char* unit : {" ms", " s"}) {
        const std::size_t length = std::char_traits<char>::length(unit);
        if (text.compare(end, length, unit) == 0 &&
            (end + length == text.size() || !isWordCharacter(text[end + length]))) {
          while (out.size() >= 2 && out.back() == ' ' && out[out.size() - 2] == ' ') out.pop_back();
          out += "TIME";
          i = end + length;
          masked = true;
          break;
        }
      }
      if (!masked) {
        out.append(text, i, end - i);
        i = end;
      }
      continue;
    }
    out += text[i++];
  }
  return out;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// The notes of a retry, in either language: a note line of its own in the
// table, or a part of another note.
std::string maskRetries(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    start = end;
    std::string masked = line;
    for (const char* note : {"; after a retry", "after a retry; ", "after a retry", "\xEF\xBC\x9B重试后",
                             "重试后\xEF\xBC\x9B", "重试后"}) {
      replaceAll(masked, note, "");
    }
    if (masked == line) {
      out += line;
      continue;
    }
    const bool newline = masked.ends_with('\n');
    const std::size_t last = masked.find_last_not_of(" \n");
    if (last == std::string::npos) continue;  // the line held the note alone
    out += masked.substr(0, last + 1) + (newline ? "\n" : "");
  }
  return out;
}

std::string maskText(const std::string& text) { return maskRetries(maskDurations(maskDatesAndClocks(text))); }

// The fields that hold a timing or a retry, by name.
void maskJsonFields(nlohmann::json& value) {
  if (value.is_object()) {
    for (auto& [key, field] : value.items()) {
      if ((key == "milliseconds" || key == "elapsedMilliseconds") && field.is_number()) {
        field = 0;
      } else if (key == "retried" && field.is_boolean()) {
        field = false;
      } else {
        maskJsonFields(field);
      }
    }
  } else if (value.is_array()) {
    for (nlohmann::json& item : value) maskJsonFields(item);
  }
}

std::string maskJson(const std::string& text) {
  nlohmann::json document = nlohmann::json::parse(text);
  maskJsonFields(document);
  return maskText(automation::jsonText(document, 2)) + "\n";
}

// CSV cells split at commas outside quotes; the line ends kept in the last.
std::vector<std::string> csvCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::string maskCsv(const std::string& text) {
  std::string out;
  std::size_t column = std::string::npos;
  std::size_t start = 0;
  bool header = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::vector<std::string> cells = csvCells(text.substr(start, end - start));
    if (header) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == "fetch_ms") column = i;
      }
      header = false;
    } else if (column < cells.size() && !cells[column].empty()) {
      cells[column] = "MS";
    }
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + cells[i];
    start = end;
  }
  return maskText(out);
}

std::string maskHtml(std::string text) {
  // The trend chart places each audit by its time; the charts have tests of their own.
  const std::string chart = "<div class=\"chart-frame\"";
  for (std::size_t at = text.find(chart); at != std::string::npos; at = text.find(chart, at + 1)) {
    const std::size_t end = text.find("</svg></div>", at);
    if (end == std::string::npos) break;
    text.replace(at, end + 12 - at, chart + ">CHART</div>");
  }
  // The sort key of the time cell is its milliseconds.
  const std::string key = "data-label=\"Time\" data-sort=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const std::size_t digits = at + key.size();
    text.replace(digits, digitsAt(text, digits), "MS");
  }
  return maskText(text);
}

class GoldenOutputTest : public ::testing::Test {
 protected:
  GoldenOutputTest()
      : data_("golden"), server_(SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt")) {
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
                            {"TEVRAK_MAX_BODY", ""},
                            {"LANGUAGE", ""},
                            {"LC_ALL", ""},
                            {"LC_MESSAGES", ""},
                            {"LANG", "C.UTF-8"},
                            {"XDG_CONFIG_HOME", (data_.path() / "no-config").string()}};
  }

  ProcessResult tevrak(const std::vector<std::string>& arguments) {
    ProcessResult result = runProcess(tevrakProgram(), arguments, options_);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  fs::path file(const std::string& name) const { return data_.path() / name; }

  // Compares with tests/golden/NAME, showing the difference; rewrites the
  // file instead under TEVRAK_UPDATE_GOLDEN=1.
  void expectGolden(const std::string& name, const std::string& actual) {
    const fs::path golden = testing::sourceDirectory() / "tests" / "golden" / name;
    const char* update = std::getenv("TEVRAK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      std::ofstream(golden, std::ios::binary | std::ios::trunc) << actual;
      return;
    }
    const std::string expected = readWholeFile(golden);
    ASSERT_FALSE(expected.empty()) << golden << " is missing (TEVRAK_UPDATE_GOLDEN=1 writes it)";
    if (expected == actual) return;
    const fs::path written = file(name);
    std::ofstream(written, std::ios::binary | std::ios::trunc) << actual;
    const ProcessResult diff = runProcess("/usr/bin/diff", {"-u", golden.string(), written.string()});
    ADD_FAILURE() << name << " differs from its golden file:\n" << diff.output;
  }

  const TemporaryFolder data_;
  SampleWebServer server_;
  ProcessOptions options_;
};

TEST_F(GoldenOutputTest, AuditTable) {
  // Into a pipe: every cell whole, each row on one line.
  const ProcessResult whole = tevrak({"audit", "chayuan.example"});
  EXPECT_EQ(whole.exitCode, 3) << whole.errors;
  expectGolden("audit-table.txt", maskText(whole.output));
  const ProcessResult fitted = tevrak({"audit", "chayuan.example", "--width", "80", "--no-history"});
  EXPECT_EQ(fitted.exitCode, 3) << fitted.errors;
  expectGolden("audit-table-80.txt", maskText(fitted.output));
}

TEST_F(GoldenOutputTest, AuditJsonCsvAndHtml) {
  const ProcessResult json = tevrak({"audit", "chayuan.example", "--json", "--no-history"});
  EXPECT_EQ(json.exitCode, 3) << json.errors;
  expectGolden("audit.json", maskJson(json.output));
  const ProcessResult csv = tevrak({"audit", "chayuan.example", "--csv", "--no-history"});
  EXPECT_EQ(csv.exitCode, 3) << csv.errors;
  expectGolden("audit.csv", maskCsv(csv.output));
  const ProcessResult html =
      tevrak({"audit", "chayuan.example", "--html", file("audit.html").string(), "--no-history", "--fail-on", "none"});
  EXPECT_EQ(html.exitCode, 0) << html.errors;
  expectGolden("audit.html", maskHtml(readWholeFile(file("audit.html"))));
}

TEST_F(GoldenOutputTest, DemoTableInBothLanguages) {
  const ProcessResult table = tevrak({"demo", "--html", "", "--width", "100"});
  EXPECT_EQ(table.exitCode, 0) << table.errors;
  expectGolden("demo-table.txt", maskText(table.output));
  const ProcessResult chinese = tevrak({"--lang", "zh", "demo", "--html", "", "--width", "80"});
  EXPECT_EQ(chinese.exitCode, 0) << chinese.errors;
  expectGolden("demo-table-zh.txt", maskText(chinese.output));
}

TEST_F(GoldenOutputTest, DemoJsonCsvAndHtml) {
  const ProcessResult json = tevrak({"demo", "--html", "", "--json", "--no-history"});
  EXPECT_EQ(json.exitCode, 0) << json.errors;
  expectGolden("demo.json", maskJson(json.output));
  const ProcessResult csv = tevrak({"demo", "--html", "", "--csv", "--no-history"});
  EXPECT_EQ(csv.exitCode, 0) << csv.errors;
  expectGolden("demo.csv", maskCsv(csv.output));
  const ProcessResult html = tevrak({"demo", "--html", file("demo.html").string(), "--no-history"});
  EXPECT_EQ(html.exitCode, 0) << html.errors;
  expectGolden("demo.html", maskHtml(readWholeFile(file("demo.html"))));
}

// The sample web a week later against the history of the first audit: the
// changes in the table, JSON and HTML, in both languages.
TEST_F(GoldenOutputTest, DemoChangesSinceTheLastAudit) {
  const std::string history = file("history.sqlite").string();
  const ProcessResult first = tevrak({"demo", "--html", "", "--db", history});
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const ProcessResult table =
      tevrak({"demo", "--html", "", "--db", history, "--since", "1", "--sampleweb-state", "2", "--width", "100"});
  EXPECT_EQ(table.exitCode, 0) << table.errors;
  expectGolden("demo-changes-table.txt", maskText(table.output));
  const ProcessResult chinese = tevrak({"--lang", "zh", "demo", "--html", "", "--db", history, "--since", "1",
                                        "--sampleweb-state", "2", "--width", "100"});
  EXPECT_EQ(chinese.exitCode, 0) << chinese.errors;
  expectGolden("demo-changes-table-zh.txt", maskText(chinese.output));
  const ProcessResult json =
      tevrak({"demo", "--html", "", "--db", history, "--since", "1", "--sampleweb-state", "2", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.errors;
  expectGolden("demo-changes.json", maskJson(json.output));
  const ProcessResult html = tevrak(
      {"demo", "--html", file("changes.html").string(), "--db", history, "--since", "1", "--sampleweb-state", "2"});
  EXPECT_EQ(html.exitCode, 0) << html.errors;
  expectGolden("demo-changes.html", maskHtml(readWholeFile(file("changes.html"))));
}

}  // namespace
}  // namespace tevrak::tools
