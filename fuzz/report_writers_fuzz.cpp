// The audit's report writers on hostile rows: texts from the input (NUL
// between them) in the anchor text, the address, the host, the fetch
// failure, a note and the metrics. The terminal table holds no control but
// its line ends and no bidirectional control; the CSV the same, outside its
// quoted line breaks, and no cell that starts a formula; the HTML page as
// many tags as the same rows without "<" in their texts; the JSON the exact
// texts.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "report/audit_report_csv.h"
#include "report/audit_report_html.h"
#include "report/audit_report_json.h"
#include "report/audit_report_table.h"
#include "report/display_width.h"

namespace {

using tevrak::fuzz::check;
namespace audit = tevrak::audit;
namespace report = tevrak::report;

audit::AuditResult rows(const std::vector<std::string_view>& texts) {
  audit::AuditResult result;
  result.domain = "chayuan.example";
  for (int index = 1; index <= 2; ++index) {
    audit::PartnerResult partner;
    partner.link = {index, std::string(texts[0]), std::string(texts[1]), std::string(texts[2])};
    partner.fetch.outcome = index == 1 ? audit::FetchOutcome::RequestFailed : audit::FetchOutcome::Page;
    partner.fetch.failure = std::string(texts[3]);
    partner.fetch.httpStatus = index == 1 ? std::nullopt : std::optional<int>(404);
    partner.backLink = index == 2;
    partner.baidu = std::string(texts[4]);
    partner.kz = std::string(texts[5]);
    partner.pr = "E";  // a badge address would add its own tag
    partner.failures.push_back({"guge", 0x800A000D, std::string(texts[4])});
    result.partners.push_back(partner);
  }
  result.partnerCount = result.partners.size();
  return result;
}

bool isBidiOrC1(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(at) == 0xC2 && at + 1 < text.size()) return byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F;
  if (byte(at) == 0xD8 && at + 1 < text.size()) return byte(at + 1) == 0x9C;
  if (byte(at) != 0xE2 || at + 2 >= text.size()) return false;
  const unsigned second = byte(at + 1), third = byte(at + 2);
  return (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

void checkShown(std::string_view text, std::string_view allowedControls, const char* report) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) check(allowedControls.find(text[i]) != std::string_view::npos, report);
    check(!isBidiOrC1(text, i), report);
  }
}

// RFC 4180 fields, row by row.
std::vector<std::vector<std::string>> parseCsv(std::string_view csv) {
  std::vector<std::vector<std::string>> table(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"', ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      table.back().push_back(std::move(field)), field.clear();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      table.back().push_back(std::move(field)), field.clear();
      table.emplace_back(), ++i;
    } else {
      field += c;
    }
  }
  table.pop_back();  // after the last line end
  return table;
}

std::size_t tags(std::string_view html) { return static_cast<std::size_t>(std::count(html.begin(), html.end(), '<')); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tevrak::fuzz::asText(data, size);
  // The reports receive text that the decoders made: always valid UTF-8.
  if (!tevrak::automation::isValidUtf8(input) || size > 4096) return 0;
  const auto texts = tevrak::fuzz::splitAtNul(input, 6);
  const audit::AuditResult result = rows(texts);

  checkShown(report::auditToTable(result, {}), "\n", "the table shows a control");
  report::TableOptions fitted;
  fitted.width = 80;
  const std::string narrow = report::auditToTable(result, fitted);
  checkShown(narrow, "\n", "the fitted table shows a control");
  for (std::size_t start = 0; start < narrow.size();) {
    const std::size_t end = narrow.find('\n', start);
    check(report::displayWidth(narrow.substr(start, end - start)) <= 80, "a line wider than the terminal",
          narrow.substr(start, end - start));
    start = end + 1;
  }

  const std::string csv = report::auditToCsv(result);
  checkShown(csv, "\r\n\t", "the CSV holds a control");
  const auto table = parseCsv(std::string_view(csv).substr(3));
  check(table.size() == 3, "the CSV has other rows than the header and the partners");
  for (std::size_t row = 1; row < table.size(); ++row) {
    check(table[row].size() == table[0].size(), "a CSV row with another number of cells");
    for (const std::string& cell : table[row]) {
      check(cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos,
            "a CSV cell that starts a formula", cell);
    }
  }

  // The same rows with every "<" of the texts made an "x": the page must
  // hold as many tags either way.
  std::vector<std::string> defused(texts.begin(), texts.end());
  for (std::string& text : defused) std::replace(text.begin(), text.end(), '<', 'x');
  const std::vector<std::string_view> plain(defused.begin(), defused.end());
  check(tags(report::auditToHtml(result)) == tags(report::auditToHtml(rows(plain))),
        "web text added a tag to the page");

  const nlohmann::json json = nlohmann::json::parse(report::auditToJson(result).dump());
  check(json["partners"][0]["anchorText"] == std::string(texts[1]), "the JSON changed an anchor text");
  check(json["partners"][0]["address"] == std::string(texts[0]), "the JSON changed an address");
  return 0;
}
