/*
 * Checks the HTML, CSV, JSON and terminal reports, the cell functions behind them and the embedded
 * link images. One sample result with five partners, chosen to bring out the verdicts and group
 * boundaries, feeds most tests, so changing a row or its position alters expected numbers in
 * several of them. A second result carries control characters in its web texts. Reports are
 * searched for fragments rather than compared whole.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audit/report/audit_cells.h"
#include "audit/report/audit_report_csv.h"
#include "audit/report/audit_report_html.h"
#include "audit/report/audit_report_json.h"
#include "audit/report/audit_report_table.h"
#include "audit/report/link_images.h"
#include "automation/base64.h"

namespace tevrak::audit::report {

using automation::encodeBase64;
namespace {

using namespace std::chrono_literals;

// A healthy partner: status 200, linked back through an anchor, no nofollow and no failures, so
// its verdict is Ok. Other rows start from this one and spoil just the fields they need.
PartnerResult partner(int index, std::string anchorText, std::string host) {
  PartnerResult result;
  result.link = {index, "http://" + host + "/", std::move(anchorText), host};
  result.fetch.httpStatus = 200;
  result.fetch.elapsed = 420ms;
  result.backLink = true;
  result.backLinkAnchor = true;
  result.outboundLinks = 3;
  result.baidu = "12300";
  result.kz = "2024-5-18";
  result.guge = "8420";
  result.pr = R"(<span style="x"><iframe scrolling=no  src="http://prcode.sample.test/badge/4.html"></iframe></span>)";
  return result;
}

// Rows that exercise every verdict, on both sides of the group boundaries,
// with web texts
// that would break each output if they went in unescaped.
AuditResult sampleResult() {
  AuditResult result;
  result.domain = "chayuan.example";
  result.jobs = 8;
  result.linkCount = 25;
  result.groupCounter = 3;
  result.partnerCount = 5;
  result.elapsed = 2310ms;

  result.partners.push_back(partner(1, "山水旅游网", "www.shanshui.example"));

  // The quote and bracket in the address would end an href attribute and open a new tag, and the
  // badge markup names a javascript address. The nofollow value decides the verdict.
  PartnerResult hostile = partner(9, R"(<script>alert("x")</script>, "quoted")", "evil.example");
  hostile.link.address = R"(http://evil.example/"><img src=x onerror=alert(1)>)";
  hostile.nofollow = "nofollow";
  hostile.pr = R"~(<span><iframe src="javascript:alert(&quot;1&quot;)"></iframe></span>)~";
  result.partners.push_back(hostile);

  // The anchor text would run as a formula in a spreadsheet, and the failure text below holds a
  // comma and a line break, both of which CSV has to quote.
  PartnerResult failed = partner(10, "=HYPERLINK(\"http://x\")", "taoci.example");
  failed.fetch.outcome = FetchOutcome::RequestFailed;
  failed.fetch.httpStatus.reset();
  failed.fetch.failure = "Connection reset, by peer\nagain";
  failed.backLink = false;
  failed.backLinkAnchor = false;
  failed.outboundLinks.reset();
  // kz is emptied and its error recorded under the same method name: the cell then reads "error",
  // and the note gives the code and description.
  failed.kz.reset();
  failed.failures.push_back({"kz", 0x800A000D, "Type mismatch"});
  result.partners.push_back(failed);

  // The fetch worked but found no link back. The empty anchor text is what the table shows as
  // "(image)".
  PartnerResult missing = partner(19, "", "guqin.example");
  missing.backLink = false;
  missing.backLinkAnchor = false;
  result.partners.push_back(missing);

  PartnerResult notFound = partner(25, "园艺世界", "yuanyi.example");
  // The 404 status takes this row to Failed, ahead of the absent link back, which alone would give
  // NoBackLink.
  notFound.fetch.httpStatus = 404;
  notFound.backLink = false;
  result.partners.push_back(notFound);
  return result;
}

TEST(AuditCellsTest, VerdictsAndNotes) {
  const AuditResult result = sampleResult();
  const auto& rows = result.partners;
  EXPECT_EQ(verdictOf(rows[0]), PartnerVerdict::Ok);
  EXPECT_EQ(verdictOf(rows[1]), PartnerVerdict::Nofollow);
  EXPECT_EQ(verdictOf(rows[2]), PartnerVerdict::Failed);
  EXPECT_EQ(verdictOf(rows[3]), PartnerVerdict::NoBackLink);
  EXPECT_EQ(verdictOf(rows[4]), PartnerVerdict::Failed);
  PartnerResult unlinked = rows[0];
  unlinked.backLinkAnchor = false;
  EXPECT_EQ(verdictOf(unlinked), PartnerVerdict::Unlinked);

  EXPECT_EQ(noteOf(rows[0]), "");
  EXPECT_EQ(noteOf(rows[2]),
            "fetch failed: Connection reset, by peer\nagain; kz: error 0x800A000D Type mismatch");
  EXPECT_EQ(noteOf(rows[4]), "HTTP status 404");
  EXPECT_EQ(metricCell(rows[2].kz), "error");
  EXPECT_EQ(relCell(rows[0]), "follow");
  EXPECT_EQ(relCell(rows[3]), "-");

  const AuditSummary summary = summarize(result);
  EXPECT_EQ(summary.partners, 5u);
  EXPECT_EQ(summary.checked, 5u);
  // A nofollow link still counts as linking back, so rows 0 and 1 make 2. Row 3 is neither in this
  // figure nor in failed, which is why 2 + 2 stays one short of 5.
  EXPECT_EQ(summary.linkingBack, 2u);
  EXPECT_EQ(summary.nofollow, 1u);
  EXPECT_EQ(summary.failed, 2u);
}

TEST(AuditCellsTest, BadgeAddress) {
  EXPECT_EQ(badgeAddress(R"(<iframe scrolling=no  src="http://a/b?x=&quot;1&quot;"></iframe>)"),
            "http://a/b?x=\"1\"");
  // An empty src still yields an address, if an empty one; text without a frame yields nullopt.
  EXPECT_EQ(badgeAddress(R"(<iframe src=""></iframe>)"), "");
  EXPECT_EQ(badgeAddress("E"), std::nullopt);
}

TEST(AuditReportHtmlTest, EscapesEveryWebText) {
  const std::string html = auditToHtml(sampleResult());
  std::string lowered = html;
  // HTML tag names ignore case, so the searches for raw tags run on a lowered copy. The inner cast
  // is needed because std::tolower is undefined for negative char values.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lowered.find("<script"), std::string::npos);
  EXPECT_EQ(lowered.find("<img src=x"), std::string::npos);
  EXPECT_EQ(lowered.find("href=\"javascript"), std::string::npos);
  // The escaped forms must be present too, or a report that simply left these texts out would
  // pass.
  EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;, &quot;quoted&quot;"), std::string::npos);
  EXPECT_NE(html.find("http://evil.example/&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find(R"(<a href="http://prcode.sample.test/badge/4.html" rel="noreferrer nofollow">badge</a>)"),
            std::string::npos);
}

TEST(AuditReportHtmlTest, SummaryGroupsAndEmbeddedImages) {
  const std::string html = auditToHtml(sampleResult());
  EXPECT_NE(html.find(R"(<li class="partners"><b>5</b>partners</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(<li class="linking-back"><b>2</b>linking back</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(<li class="nofollow"><b>1</b>nofollow</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(<li class="failed"><b>2</b>failed</li>)"), std::string::npos);
  // Entries 1 and 9 in group 1, 10 and 19 in group 2, 25 in group 3: the
  // counter steps up at entry 10.
  const std::size_t group1 = html.find("id=\"group-1\""), group2 = html.find("id=\"group-2\""),
                    group3 = html.find("id=\"group-3\"");
  // npos is the largest size_t, so a group that was not found would let the "less than" checks
  // against it pass. The test stops here instead.
  ASSERT_NE(group1, std::string::npos);
  ASSERT_NE(group2, std::string::npos);
  ASSERT_NE(group3, std::string::npos);
  EXPECT_LT(group1, html.find("山水旅游网"));
  EXPECT_LT(html.find("山水旅游网"), group2);
  EXPECT_LT(group2, html.find("taoci.example"));
  EXPECT_LT(html.find("guqin.example"), group3);
  EXPECT_LT(group3, html.find("园艺世界"));
  EXPECT_NE(html.find("entries 10&ndash;19"), std::string::npos);
  EXPECT_EQ(html.find("id=\"group-4\""), std::string::npos);

  const auto dataOf = [](std::string_view image) {
    return "data:image/gif;base64," + encodeBase64(std::vector<std::uint8_t>(image.begin(), image.end()));
  };
  EXPECT_NE(html.find(dataOf(yesImage())), std::string::npos);
  EXPECT_NE(html.find(dataOf(noImage())), std::string::npos);
  // Nothing that the page would load from elsewhere.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
}

TEST(AuditReportCsvTest, ByteOrderMarkQuotingAndInertFormulas) {
  const std::string csv = auditToCsv(sampleResult());
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBFindex,group,anchor_text,address,host,verdict,"));
  EXPECT_NE(csv.find("\r\n1,1,山水旅游网,http://www.shanshui.example/,www.shanshui.example,ok,yes,yes,,3,200,420,,"
                     "12300,2024-5-18,8420,"),
            std::string::npos);
  EXPECT_NE(csv.find(R"(,"<script>alert(""x"")</script>, ""quoted""",)"), std::string::npos);
  // The leading apostrophe makes a spreadsheet take the field as text. The quotes inside are then
  // doubled and the whole field is quoted, as for the anchor text before.
  EXPECT_NE(csv.find(R"~(10,2,"'=HYPERLINK(""http://x"")",)~"), std::string::npos);
  EXPECT_NE(csv.find("\"Connection reset, by peer\nagain\""), std::string::npos);
  // One line per partner plus the header; the embedded line break is quoted.
  std::size_t lines = 0;
  // Records end in "\r\n", while the break inside the failure text is a lone "\n" and is not
  // counted: 1 header + 5 partners = 6.
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 6u);
}

// A page's anchor text and a failure's words reach every report; none of
// them may carry a control or a bidirectional control to the terminal or
// the spreadsheet, and JSON keeps them exactly.
AuditResult hostileResult() {
  AuditResult result;
  result.domain = "chayuan.example";
  // The escape sequences set a terminal's title and clear its screen; the last three bytes are
  // U+202E, which turns the text direction round. The literal is split because the "e" of "evil"
  // is a hex digit and would be read as part of the escape before it.
  PartnerResult hostile = partner(1, "\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE" "evil", "e.example");
  hostile.fetch.failure = "bad charset \"gb\x01\x1b[31m\"";
  hostile.fetch.outcome = FetchOutcome::RequestFailed;
  // U+009B, the one-character form of ESC [. The literal is split again, since "3" is a hex digit.
  hostile.baidu = "\xC2\x9B" "31m";
  result.partners.push_back(hostile);
  return result;
}

bool holdsControls(std::string_view text, std::string_view allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
    // controls and Chinese text would fail.
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 || byte == 0x7F) && allowed.find(text[i]) == std::string_view::npos) return true;
  }
  // These two characters consist of bytes above 0x7F, which the loop lets through, so they are
  // sought as whole sequences.
  return text.find("\xE2\x80\xAE") != std::string_view::npos || text.find("\xC2\x9B") != std::string_view::npos;
}

TEST(AuditReportEscapesTest, WebTextReachesNoReportButJsonWithItsControls) {
  const AuditResult result = hostileResult();
  const std::string csv = auditToCsv(result);
  EXPECT_FALSE(holdsControls(csv, "\r\n")) << csv;
  EXPECT_NE(csv.find("\\x1b]0;owned\\x07\\x1b[2J\\u202eevil"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\\u009b31m"), std::string::npos) << csv;
  const std::string table = auditToTable(result, Colour::Off);
  EXPECT_FALSE(holdsControls(table, "\n")) << table;
  // The anchor column is cut at 20 columns, so only the start of the escaped text is expected
  // here; these 12 characters fit.
  EXPECT_NE(table.find("\\x1b]0;owned"), std::string::npos) << table;
  EXPECT_NE(table.find("\\u009b31m"), std::string::npos) << table;
  // This comes from the failure text in the note column. "fetch failed: " takes 14 columns and the
  // message 15 before it, so it ends at 33, inside the limit of 48.
  EXPECT_NE(table.find("\\x01"), std::string::npos) << table;
  const nlohmann::json json = auditToJson(result);
  EXPECT_EQ(json["partners"][0]["anchorText"], "\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE" "evil");
}

TEST(AuditReportJsonTest, EveryFieldWithNullsForWhatIsMissing) {
  const nlohmann::json json = auditToJson(sampleResult());
  EXPECT_EQ(json["domain"], "chayuan.example");
  EXPECT_EQ(json["groupCounter"], 3);
  EXPECT_EQ(json["summary"]["failed"], 2);
  ASSERT_EQ(json["partners"].size(), 5u);
  const nlohmann::json& first = json["partners"][0];
  EXPECT_EQ(first["verdict"], "ok");
  EXPECT_EQ(first["group"], 1);
  EXPECT_EQ(first["fetch"]["httpStatus"], 200);
  EXPECT_EQ(first["fetch"]["milliseconds"], 420);
  EXPECT_EQ(first["outboundLinks"], 3);
  EXPECT_EQ(first["errors"], nlohmann::json::array());
  const nlohmann::json& failed = json["partners"][2];
  EXPECT_EQ(failed["group"], 2);
  EXPECT_EQ(failed["verdict"], "failed");
  EXPECT_EQ(failed["fetch"]["outcome"], "request-failed");
  EXPECT_TRUE(failed["fetch"]["httpStatus"].is_null());
  EXPECT_TRUE(failed["outboundLinks"].is_null());
  EXPECT_TRUE(failed["kz"].is_null());
  EXPECT_EQ(failed["errors"][0], (nlohmann::json{{"method", "kz"}, {"code", "0x800A000D"}, {"description", "Type mismatch"}}));
}

TEST(AuditReportTableTest, RowsAndSummary) {
  AuditResult result = sampleResult();
  result.interrupted = true;
  // More partners than the five rows, as after a stop part-way: the summary line takes 9 as the
  // total and 5 as the number checked.
  result.partnerCount = 9;
  const std::string table = auditToTable(result, Colour::Off);
  EXPECT_NE(table.find("山水旅游网"), std::string::npos);
  EXPECT_NE(table.find("(image)"), std::string::npos);
  // Line breaks of a web text never break a table row.
  EXPECT_EQ(table.find("peer\nagain"), std::string::npos);
  EXPECT_TRUE(table.ends_with("9 partners: 2 link back, 1 nofollow, 2 failed (2.31 s); interrupted after 5 of 9\n"));
}

// A file that cannot be opened reads as an empty string, so the comparison with its image fails.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(LinkImagesTest, TheProgramCarriesTheImagesOfTheSourceTree) {
  // TEVRAK_SOURCE_DIR has to be set for this test, since no path can be built from the null that
  // getenv gives otherwise.
  const std::filesystem::path folder = std::filesystem::path(std::getenv("TEVRAK_SOURCE_DIR")) / "linkimg";
  EXPECT_EQ(yesImage(), readFile(folder / "y.gif"));
  EXPECT_EQ(noImage(), readFile(folder / "n.gif"));
  for (std::string_view image : {yesImage(), noImage()}) {
    // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, 13 bytes together. The
    // check also keeps the substr below in range.
    ASSERT_GT(image.size(), 13u);
    EXPECT_TRUE(image.starts_with("GIF89a"));
    // Width and height are two bytes each, low byte first. The explicit length 4 is needed because
    // the literal contains zero bytes.
    EXPECT_EQ(image.substr(6, 4), std::string_view("\x10\x00\x10\x00", 4));  // 16 by 16
    EXPECT_TRUE(image.ends_with(";"));
  }
  EXPECT_NE(yesImage(), noImage());
}

}  // namespace
}  // namespace tevrak::audit::report
