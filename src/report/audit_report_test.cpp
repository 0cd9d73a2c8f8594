/*
 * Checks the table, CSV, HTML and JSON reports, the batch index and the cell and summary helpers
 * against audits built in memory, so no page is ever fetched. partner() makes a healthy row,
 * sampleResult() spoils copies of it in chosen ways and judges them, and most tests render that
 * one result and search the text for what must or must not stand there. Since those tests share
 * its rows, a change to one row moves counts, orders and exact strings in many of them.
 * hostileResult() serves the checks on control characters, and failed home pages are built inside
 * their own tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audit/partner_verdict.h"
#include "automation/base64.h"
#include "report/audit_cells.h"
#include "report/audit_report_csv.h"
#include "report/audit_report_html.h"
#include "report/audit_report_json.h"
#include "report/audit_report_table.h"
#include "report/audit_summary_lines.h"
#include "report/batch_reports.h"
#include "report/display_width.h"
#include "report/home_page_words.h"
#include "report/link_images.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::AuditSummary;
using audit::FailureCause;
using audit::FetchOutcome;
using audit::HomePageFailure;
using audit::HomePageFault;
using audit::judgePartner;
using audit::kVerdicts;
using audit::localDay;
using audit::PartnerResult;
using audit::summarize;
using audit::Verdict;

using automation::encodeBase64;
namespace {

using namespace std::chrono_literals;

// A row that judges as ok: status 200, a followed link back, few outbound links, and a snapshot
// two days old on the sample's audit day. The verdict itself is not set here; the caller changes
// what it needs and then runs judgePartner.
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
  // The badge is the raw markup with its uneven spacing, so the reports have to dig the address
  // out of it.
  result.pr = R"(<span style="x"><iframe scrolling=no  src="http://prcode.sample.test/badge/4.html"></iframe></span>)";
  return result;
}

// Rows that exercise every verdict, on both sides of the blocks of ten,
// with web texts that would break each output if they went in unescaped.
AuditResult sampleResult() {
  AuditResult result;
  result.domain = "chayuan.example";
  result.jobs = 8;
  // The link count matches the index of the last row, 25, and three groups are what 25 links need
  // in tens. Only five of those links get a row.
  result.linkCount = 25;
  result.groupCounter = 3;
  result.partnerCount = 5;
  result.elapsed = 2310ms;
  // Noon UTC falls on 20 May in every zone from UTC-12 up to just short of UTC+12, so the local
  // dates and snapshot ages expected below do not hang on the machine's zone.
  result.startedAt = std::chrono::sys_days(std::chrono::year(2024) / 5 / 20) + 12h;

  result.partners.push_back(partner(1, "山水旅游网", "www.shanshui.example"));

  // Anchor text, address and badge each try a different way out: a script element with quotes and
  // commas, a quote that would close an attribute, and a javascript: address. The link back exists
  // but is nofollow, so this row has a warning verdict, not a failure.
  PartnerResult hostile = partner(9, R"(<script>alert("x")</script>, "quoted")", "evil.example");
  hostile.link.address = R"(http://evil.example/"><img src=x onerror=alert(1)>)";
  hostile.nofollow = "nofollow";
  hostile.pr = R"~(<span><iframe src="javascript:alert(&quot;1&quot;)"></iframe></span>)~";
  result.partners.push_back(hostile);

  // The anchor begins with = to look like a spreadsheet formula, and the failure's text holds a
  // comma and a line break. Index 10 sits right beside index 9 of the row before, where the group
  // number changes.
  PartnerResult failed = partner(10, "=HYPERLINK(\"http://x\")", "taoci.example");
  failed.fetch.outcome = FetchOutcome::RequestFailed;
  failed.fetch.httpStatus.reset();
  failed.fetch.failure = "Connection refused, by peer\nagain";
  failed.backLink = false;
  failed.backLinkAnchor = false;
  failed.outboundLinks.reset();
  // An absent kz and the recorded kz error go together: the first makes the value null, the second
  // supplies the note's words on the snapshot and the JSON errors entry.
  failed.kz.reset();
  failed.retried = true;
  failed.failures.push_back({"kz", 0x800A000D, "Type mismatch"});
  result.partners.push_back(failed);

  // No anchor text at all, which the cells show as (image).
  PartnerResult missing = partner(19, "", "guqin.example");
  missing.backLink = false;
  missing.backLinkAnchor = false;
  result.partners.push_back(missing);

  PartnerResult notFound = partner(25, "园艺世界", "yuanyi.example");
  // Only the status tells of this failure; the fetch outcome stays as partner() left it. That
  // gives the sample two failed rows with different causes.
  notFound.fetch.httpStatus = 404;
  notFound.backLink = false;
  result.partners.push_back(notFound);
  // Judging comes last because the verdict is worked out from the fields set above. A test that
  // alters a copied row has to judge it again, or the row keeps its old verdict.
  for (PartnerResult& row : result.partners) judgePartner(row, result.rules, localDay(result.startedAt));
  return result;
}

TEST(AuditCellsTest, VerdictsAndNotes) {
  const AuditResult result = sampleResult();
  // The rows stand in page order, so rows[0] to rows[4] are the links 1, 9, 10, 19 and 25.
  const auto& rows = result.partners;
  EXPECT_EQ(verdictCell(rows[0]), "ok");
  EXPECT_EQ(verdictCell(rows[1]), "nofollow");
  EXPECT_EQ(verdictCell(rows[2]), "failed: error");
  EXPECT_EQ(verdictCell(rows[3]), "no link back");
  EXPECT_EQ(verdictCell(rows[4]), "failed: HTTP 404");

  EXPECT_EQ(noteOf(rows[0], result), "");
  EXPECT_EQ(noteOf(rows[1], result), "the link back is marked rel=\"nofollow\"");
  // The request's own words stay out of the note; it says what happened.
  EXPECT_EQ(noteOf(rows[2], result),
            "the page could not be fetched; after a retry; the Baidu snapshot could not be read");
  EXPECT_EQ(noteOf(rows[4], result), "the page is not found (HTTP 404)");
  EXPECT_EQ(relCell(rows[0]), "follow");
  // Without a link back there is no rel to report, so the cell holds a dash and not "follow".
  EXPECT_EQ(relCell(rows[3]), "-");
  EXPECT_EQ(anchorCell(rows[3].link), "(image)");
  EXPECT_EQ(partnerCell(rows[0].link), "www.shanshui.example");
  // The scheme is dropped but a path is kept, since the host alone would not tell which page was
  // linked. A bare root, as in the line above, shrinks to the host.
  EXPECT_EQ(partnerCell({1, "http://a.example/x/", "", "a.example"}), "a.example/x/");

  // The method's texts, read.
  EXPECT_EQ(countCell("M"), "refused");
  EXPECT_EQ(countCell("not much request"), "refused");
  EXPECT_EQ(countCell("E"), "error");
  EXPECT_EQ(countCell(std::nullopt), "error");
  EXPECT_EQ(countCell("12300"), "12300");
  // The epoch date is an answer that means no snapshot, so it must not be shown as a date or
  // counted as a very old one.
  EXPECT_EQ(snapshotCell("1970-01-01"), "none");
  EXPECT_EQ(snapshotCell("2024-5-18"), "2024-05-18");  // one form for every date
  EXPECT_EQ(snapshotCell("2024-06-01"), "2024-06-01");
  EXPECT_EQ(snapshotCell("M"), "refused");

  // From 1 May to 20 May is 19 days, past the limit of 7 in the sample's rules. The row is copied
  // so that the shared sample stays as it is.
  PartnerResult stale = rows[0];
  stale.kz = "2024-5-1";
  judgePartner(stale, result.rules, localDay(result.startedAt));
  EXPECT_EQ(noteOf(stale, result), "the snapshot is 19 days old");
  PartnerResult refused = rows[0];
  // One refused search is enough to turn an otherwise fine row into "search refused", and the note
  // has to name the engine and the option that helps.
  refused.guge = "not much request";
  judgePartner(refused, result.rules, localDay(result.startedAt));
  EXPECT_EQ(verdictCell(refused), "search refused");
  EXPECT_NE(noteOf(refused, result).find("Google"), std::string::npos);
  EXPECT_NE(noteOf(refused, result).find("raise --pace"), std::string::npos);

  const AuditSummary summary = summarize(result);
  // The verdict counts below add up to the partners: 1 ok, 1 nofollow, 2 failed and 1 without a
  // link back make 5.
  EXPECT_EQ(summary.partners, 5u);
  EXPECT_EQ(summary.checked, 5u);
  EXPECT_EQ(summary.linkingBack, 1u);  // followed links only
  EXPECT_EQ(summary.count(Verdict::Ok), 1u);
  EXPECT_EQ(summary.count(Verdict::Nofollow), 1u);
  EXPECT_EQ(summary.count(Verdict::Failed), 2u);
  EXPECT_EQ(summary.count(Verdict::NoBackLink), 1u);
}

TEST(AuditCellsTest, RowsThatNeedAttentionComeFirstAndTheSummarySaysWhatToDo) {
  const AuditResult result = sampleResult();
  std::vector<int> order;
  for (const PartnerResult* row : orderedPartners(result, RowOrder::Verdict)) order.push_back(row->link.index);
  // Both failures come first, then the missing link back, then nofollow, then ok. The two failed
  // rows, 10 and 25, stand in their page order.
  EXPECT_EQ(order, (std::vector<int>{10, 25, 19, 9, 1}));
  order.clear();
  for (const PartnerResult* row : orderedPartners(result, RowOrder::Page)) order.push_back(row->link.index);
  EXPECT_EQ(order, (std::vector<int>{1, 9, 10, 19, 25}));

  EXPECT_EQ(
      actionLines(result),
      (std::vector<std::string>{"2 partners failed to answer: try again later, and drop those that stay down",
                                "1 partner does not link back: ask them or drop them",
                                "1 partner marks the link back nofollow, sponsored or ugc: ask for a followed link"}));
  // The time is the audit's 2310 ms written in seconds. The nofollow partner is left out of the
  // count of links back.
  EXPECT_EQ(countsLine(result), "5 partners, 1 with a followed link back (2.31 s)");
  AuditResult fine = result;
  // Keeps just the first row, the one that is ok, so no verdict calls for action and the single
  // reassuring line must appear.
  fine.partners.resize(1);
  EXPECT_EQ(actionLines(fine), (std::vector<std::string>{"Every partner checked is fine: nothing to do."}));

  // Blocks count from 1 and end on the tens: link 10 still belongs to block 1, link 11 opens block
  // 2, which is labelled 11 to 20.
  EXPECT_EQ(linkBlockOf(1), 1);
  EXPECT_EQ(linkBlockOf(10), 1);
  EXPECT_EQ(linkBlockOf(11), 2);
  EXPECT_EQ(linkBlockLabel(2), "links 11–20");
}

TEST(AuditCellsTest, BadgeAddress) {
  EXPECT_EQ(badgeAddress(R"(<iframe scrolling=no  src="http://a/b?x=&quot;1&quot;"></iframe>)"), "http://a/b?x=\"1\"");
  // An iframe with an empty src gives an empty address, while a text without an iframe gives no
  // address. Callers can tell the two apart.
  EXPECT_EQ(badgeAddress(R"(<iframe src=""></iframe>)"), "");
  EXPECT_EQ(badgeAddress("E"), std::nullopt);
  // The reading every report gives: a PR value, or the badge's address.
  EXPECT_EQ(prReading(R"(<span><iframe src="http://pr.example/badge/6.html"></iframe></span>)"),
            "http://pr.example/badge/6.html");
  // A text that is already a value passes through unchanged; the error answer and a missing answer
  // both read as nothing.
  EXPECT_EQ(prReading("6"), "6");
  EXPECT_EQ(prReading("E"), std::nullopt);
  EXPECT_EQ(prReading(std::nullopt), std::nullopt);
  const nlohmann::json json = auditToJson(sampleResult());
  // The pr field carries the reading, while answers.pr keeps the raw markup for whoever needs it.
  EXPECT_EQ(json["partners"][0]["pr"], "http://prcode.sample.test/badge/4.html");
  EXPECT_TRUE(json["partners"][0]["answers"]["pr"].get<std::string>().starts_with("<span"));
  const std::string csv = auditToCsv(sampleResult(), RowOrder::Page);
  EXPECT_NE(csv.find(",http://prcode.sample.test/badge/4.html,"), std::string::npos);
  EXPECT_EQ(csv.find("<iframe"), std::string::npos);
  EXPECT_EQ(csv.find("1970-01-01"), std::string::npos);
}

TEST(AuditReportHtmlTest, EscapesEveryWebText) {
  const std::string html = auditToHtml(sampleResult());
  std::string lowered = html;
  // Lowering the case lets the searches below catch markup in any spelling, such as <SCRIPT. The
  // cast to unsigned char is needed because std::tolower is undefined for negative values, which
  // the UTF-8 bytes may be where char is signed.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The page's one script is its own, at the end.
  EXPECT_EQ(lowered.find("<script"), lowered.rfind("<script>\ndocument.queryselectorall(\"#partners thead th\")"));
  EXPECT_EQ(lowered.find("<img src=x"), std::string::npos);
  // The hostile row's badge address is a javascript: one, so it must not end up as a link target.
  EXPECT_EQ(lowered.find("href=\"javascript"), std::string::npos);
  // The escaped forms must be present too: dropping the text altogether would pass the checks
  // above but lose what the page said.
  EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;, &quot;quoted&quot;"), std::string::npos);
  EXPECT_NE(html.find("http://evil.example/&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find(R"(<a href="http://prcode.sample.test/badge/4.html" rel="noreferrer nofollow">badge</a>)"),
            std::string::npos);
}

// A batch's index and summary: the failures' texts escaped, each site's
// counts, and report names that stay inside the folder.
TEST(BatchReportsTest, IndexSummaryAndFileNames) {
  const AuditResult audited = sampleResult();
  AuditResult unreachable;
  unreachable.domain = "taoci.example";
  unreachable.homePageFailure =
      HomePageFailure{HomePageFault::NoAnswer, std::nullopt, FailureCause::Reset, "The connection was reset"};
  AuditResult missing;
  missing.domain = "gone.example";
  missing.homePageFailure = HomePageFailure{HomePageFault::HttpStatus, 404, std::nullopt, ""};
  // This site has neither partners nor a home page failure; all that is known of it is the error
  // text given in the list below.
  AuditResult broken;
  broken.domain = "broken.example";
  // The entries hold pointers to the results above, so those have to stay alive and in place for
  // as long as the list is used. An empty file name means the site has no report to link.
  std::vector<BatchSite> sites{{&audited, std::nullopt, nullptr, "chayuan.example.html"},
                               {&unreachable, std::string("reset"), nullptr, ""},
                               {&missing, std::string("404"), nullptr, "gone.example.html"},
                               {&broken, std::string("charset \"<script>x</script>\" unknown"), nullptr, ""}};
  const std::string index = batchIndexHtml(sites);
  EXPECT_NE(index.find("<a href=\"chayuan.example.html\">chayuan.example</a>"), std::string::npos);
  EXPECT_NE(index.find("home page failed: reset"), std::string::npos);
  // A home page that answers an HTTP error is a failed site: a red row, with
  // its report linked.
  EXPECT_NE(index.find("<tr class=\"failed\"><td><a href=\"gone.example.html\">gone.example</a></td><td colspan=\"3\">"
                       "home page failed: HTTP 404</td></tr>"),
            std::string::npos)
      << index;
  EXPECT_EQ(index.find("<script>x"), std::string::npos);
  EXPECT_NE(index.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);

  const std::string summary = batchSummaryText(sites);
  // Four of the five partners need attention, every one but the ok row. The three sites with an
  // error text are the ones that could not be read.
  EXPECT_TRUE(summary.starts_with("4 sites, 5 partners, 4 need attention, 3 sites could not be read\n")) << summary;
  EXPECT_NE(summary.find("  chayuan.example: 4 of 5 need attention, 1 with a followed link back\n"), std::string::npos)
      << summary;

  const nlohmann::json json = batchToJson(sites);
  EXPECT_EQ(json["sites"][0]["partners"].size(), 5u);
  EXPECT_EQ(json["sites"][1]["homePageFailure"]["cause"], "reset");
  EXPECT_EQ(json["sites"][1]["homePageFailure"]["detail"], "The connection was reset");
  EXPECT_EQ(json["sites"][2]["homePageFailure"]["fault"], "http-status");
  EXPECT_EQ(json["sites"][2]["homePageFailure"]["httpStatus"], 404);
  // No address was set on the failure, only the domain, so the reported address is made from the
  // domain.
  EXPECT_EQ(json["sites"][2]["homePageFailure"]["address"], "http://gone.example/");
  EXPECT_EQ(json["sites"][3]["error"], "charset \"<script>x</script>\" unknown");
  EXPECT_EQ(json["summary"]["failedSites"], 3);

  for (const auto& [domain, file] : std::vector<std::pair<std::string, std::string>>{
           {"chayuan.example", "chayuan.example.html"}, {"../etc", "site.._etc.html"}, {"a/b", "a_b.html"}}) {
    // Slashes become underscores and a name that would start with a dot gets "site" in front:
    // "../etc" turns into ".._etc" and then "site.._etc.html". The name therefore cannot climb out
    // of the folder.
    EXPECT_EQ(reportFileName(domain), file) << domain;
  }
}

TEST(AuditReportHtmlTest, SummaryBlocksLegendAndEmbeddedImages) {
  const std::string html = auditToHtml(sampleResult());
  EXPECT_NE(html.find(R"(<meta name="viewport" content="width=device-width, initial-scale=1" />)"), std::string::npos);
  EXPECT_NE(html.find(R"(<li class="partners"><b>5</b>partners</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(<li class="linking-back"><b>1</b>followed link back</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(data-verdict="failed"><b>2</b>failed</li>)"), std::string::npos);
  EXPECT_NE(html.find(R"(data-verdict="ok"><b>1</b>ok</li>)"), std::string::npos);
  EXPECT_EQ(html.find(R"(data-verdict="link-farm"><b>)"), std::string::npos);  // no such partner
  EXPECT_NE(html.find("<li>1 partner does not link back: ask them or drop them</li>"), std::string::npos);
  EXPECT_NE(html.find("Audited 2024-05-20 "), std::string::npos);
  // The rows that need attention first, worst first; then the rest in blocks
  // of ten as they stand on the home page.
  const std::size_t attention = html.find("id=\"attention\""), block1 = html.find("id=\"links-1\"");
  ASSERT_NE(attention, std::string::npos);
  ASSERT_NE(block1, std::string::npos);
  EXPECT_LT(attention, html.find("taoci.example"));
  EXPECT_LT(html.find("taoci.example"), html.find("yuanyi.example"));
  EXPECT_LT(html.find("yuanyi.example"), html.find("guqin.example"));
  EXPECT_LT(html.find("guqin.example"), block1);
  EXPECT_LT(block1, html.find("山水旅游网"));
  EXPECT_NE(html.find("links 1–10"), std::string::npos);
  // Only link 1 is left once the four rows that need attention are taken out, so block 1 is the
  // single block with a heading.
  EXPECT_EQ(html.find("id=\"links-2\""), std::string::npos);
  // In page order there is no attention section and every row goes to its own block, which puts
  // link 25 under 21 to 30.
  const std::string byPage = auditToHtml(sampleResult(), {RowOrder::Page});
  EXPECT_EQ(byPage.find("id=\"attention\""), std::string::npos);
  EXPECT_NE(byPage.find("links 21–30"), std::string::npos);
  // The legend names every verdict.
  for (Verdict verdict : kVerdicts) EXPECT_NE(html.find("<dt>" + verdictLabel(verdict) + "</dt>"), std::string::npos);

  // Builds the data address an embedded image must have, so the check covers the image's whole
  // content and not just its presence.
  const auto dataOf = [](std::string_view image) {
    return "data:image/gif;base64," + encodeBase64(std::vector<std::uint8_t>(image.begin(), image.end()));
  };
  EXPECT_NE(html.find(dataOf(yesImage())), std::string::npos);
  EXPECT_NE(html.find(dataOf(noImage())), std::string::npos);
  // Nothing that the page would load from elsewhere.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
}

TEST(AuditReportCsvTest, ByteOrderMarkQuotingAndInertFormulas) {
  const std::string csv = auditToCsv(sampleResult(), RowOrder::Page);
  // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
  // recognise the encoding of the Chinese texts.
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBFindex,group,anchor_text,address,host,source,verdict,cause,"));
  EXPECT_NE(
      csv.find("\r\n1,1,山水旅游网,http://www.shanshui.example/,www.shanshui.example,getLinks,ok,,yes,yes,,3,200,420,,,"
               "12300,2024-05-18,8420,"),
      std::string::npos);
  // A cell with a comma or quote is wrapped in quotes, and each quote inside it is doubled.
  EXPECT_NE(csv.find(R"(,"<script>alert(""x"")</script>, ""quoted""",)"), std::string::npos);
  // The apostrophe in front makes a spreadsheet take the cell as text instead of running it. The
  // group beside it is 2 for index 10, although linkBlockOf(10) is 1: groups and display blocks
  // change at different links, so one cannot replace the other.
  EXPECT_NE(csv.find(R"~(10,2,"'=HYPERLINK(""http://x"")",)~"), std::string::npos);
  EXPECT_NE(csv.find(",failed,other,"), std::string::npos);
  EXPECT_NE(csv.find(",the page could not be fetched,"), std::string::npos);
  EXPECT_EQ(csv.find("Connection refused"), std::string::npos);
  EXPECT_NE(csv.find(",2024-05-20T"), std::string::npos);
  // One line per partner plus the header; the embedded line break is quoted.
  std::size_t lines = 0;
  // Each find starts after the line end just counted; without the step of 2 it would find the same
  // one forever. Header and five partners make 6, the last line being ended as well.
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 6u);
  // By default the rows come in the table's order.
  EXPECT_LT(auditToCsv(sampleResult()).find("taoci.example"), auditToCsv(sampleResult()).find("shanshui"));
}

// A home page that failed is the site's own row, each word in its column:
// the failure's line is the note and the audit's time stays audited_at.
TEST(AuditReportCsvTest, AFailedHomePageFillsItsOwnColumns) {
  AuditResult missing;
  missing.domain = "gone.example";
  missing.startedAt = sampleResult().startedAt;
  missing.homePageFailure = HomePageFailure{HomePageFault::HttpStatus, 404, std::nullopt, ""};
  const std::string csv = auditToCsv(missing);
  // Splits at every comma and knows nothing of quoting, so it is right only for rows without
  // quotes, which the assertion below makes sure of. It starts with one empty cell, so n commas
  // give n + 1 cells and empty cells at the end are kept.
  const auto cellsOf = [](std::string_view line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == ',') {
        cells.emplace_back();
      } else {
        cells.back().push_back(c);
      }
    }
    return cells;
  };
  const std::size_t headerEnd = csv.find("\r\n");
  // Skips the three bytes of the byte order mark, which would otherwise stick to the first
  // column's name.
  const std::vector<std::string> header = cellsOf(std::string_view(csv).substr(3, headerEnd - 3));
  // The row lies between two line ends: with them at 100 and 150 it starts at 102 and is 150 - 100
  // - 2 = 48 bytes long.
  const std::string row = csv.substr(headerEnd + 2, csv.find("\r\n", headerEnd + 2) - headerEnd - 2);
  ASSERT_EQ(row.find('"'), std::string::npos) << row;
  const std::vector<std::string> cells = cellsOf(row);
  // Equal sizes are what lets a position in the header serve as a position in the row.
  ASSERT_EQ(cells.size(), header.size()) << row;
  // Finds a cell by its column's name, so the checks survive a change in column order. The name
  // must be one the header has, because the position found is used as it is.
  const auto cell = [&](std::string_view name) {
    return cells[static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin())];
  };
  EXPECT_EQ(cell("source"), "home");
  EXPECT_EQ(cell("verdict"), "failed");
  EXPECT_EQ(cell("http_status"), "404");
  EXPECT_EQ(cell("note"), homePageFailureLine("gone.example", *missing.homePageFailure));
  EXPECT_TRUE(cell("audited_at").starts_with("2024-05-20T")) << row;
  // Columns that describe a partner stay empty, as this row stands for the site itself.
  EXPECT_EQ(cell("pr"), "");
  EXPECT_EQ(cell("robots_forbids"), "");
}

// A page's anchor text and a failure's words reach every report; none of
// them may carry a control or a bidirectional control to the terminal or
// the spreadsheet, and JSON keeps them exactly.
AuditResult hostileResult() {
  AuditResult result;
  result.domain = "chayuan.example";
  // The text holds a sequence that sets the terminal's title, one that clears the screen, and the
  // right-to-left override U+202E. The literal is split before "evil" because a hex escape takes
  // every hex digit that follows, and the e would become part of \xAE.
  PartnerResult hostile = partner(1,
                                  "\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE"
                                  "evil",
                                  "e.example");
  hostile.fetch.failure = "Arguments are of the wrong type: \"gb\x01\x1b[31m\" is not a known character set";
  hostile.fetch.outcome = FetchOutcome::Undecodable;
  // U+009B is the one-character form of the escape that opens a terminal colour code. It is two
  // bytes in UTF-8, both above the range of plain control bytes. The split keeps the 3 out of the
  // hex escape.
  hostile.baidu =
      "\xC2\x9B"
      "31m";
  judgePartner(hostile, result.rules, localDay(result.startedAt));
  result.partners.push_back(hostile);
  return result;
}

// Tells whether the text holds a control byte outside allowed, or one of the two multi-byte
// controls that hostileResult() plants. Callers allow the line ends their format needs: "\r\n" for
// CSV, "\n" for the table.
bool holdsControls(std::string_view text, std::string_view allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, bytes of UTF-8 text could be negative and count as below 0x20, so every
    // Chinese character would look like a control.
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 || byte == 0x7F) && allowed.find(text[i]) == std::string_view::npos) return true;
  }
  return text.find("\xE2\x80\xAE") != std::string_view::npos || text.find("\xC2\x9B") != std::string_view::npos;
}

TEST(AuditReportEscapesTest, WebTextReachesNoReportButJsonWithItsControls) {
  const AuditResult result = hostileResult();
  const std::string csv = auditToCsv(result);
  EXPECT_FALSE(holdsControls(csv, "\r\n")) << csv;
  EXPECT_NE(csv.find("\\x1b]0;owned\\x07\\x1b[2J\\u202eevil"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\\u009b31m"), std::string::npos) << csv;
  const std::string table = auditToTable(result, {});
  EXPECT_FALSE(holdsControls(table, "\n")) << table;
  // Fitting to a width cuts and wraps the cells, a separate path that must not let the controls
  // back in.
  TableOptions fitted;
  fitted.width = 80;
  EXPECT_FALSE(holdsControls(auditToTable(result, fitted), "\n"));
  EXPECT_NE(table.find("\\x1b]0;owned"), std::string::npos) << table;
  EXPECT_NE(table.find("\\u009b31m"), std::string::npos) << table;
  // Only the failure's text contains this byte, so finding it shows that an undecodable page's own
  // words do reach the table, escaped.
  EXPECT_NE(table.find("\\x01"), std::string::npos) << table;
  const nlohmann::json json = auditToJson(result);
  EXPECT_EQ(json["partners"][0]["anchorText"],
            "\x1b]0;owned\x07\x1b[2J\xE2\x80\xAE"
            "evil");
}

TEST(AuditReportJsonTest, EveryFieldWithNullsForWhatIsMissing) {
  const nlohmann::json json = auditToJson(sampleResult());
  EXPECT_EQ(json["domain"], "chayuan.example");
  EXPECT_EQ(json["groupCounter"], 3);
  EXPECT_TRUE(json["auditedAt"].get<std::string>().starts_with("2024-05-20T"));
  EXPECT_EQ(json["rules"], (nlohmann::json{{"farmLimit", 100}, {"staleDays", 7}}));
  EXPECT_EQ(json["summary"]["verdicts"]["failed"], 2);
  // A verdict that no partner has is still listed, with 0, unlike in the HTML summary, which
  // leaves it out.
  EXPECT_EQ(json["summary"]["verdicts"]["link-farm"], 0);
  EXPECT_EQ(json["summary"]["linkingBack"], 1);
  ASSERT_EQ(json["partners"].size(), 5u);
  const nlohmann::json& first = json["partners"][0];
  EXPECT_EQ(first["verdict"], "ok");
  EXPECT_TRUE(first["cause"].is_null());
  EXPECT_EQ(first["group"], 1);
  EXPECT_EQ(first["fetch"]["httpStatus"], 200);
  EXPECT_EQ(first["fetch"]["milliseconds"], 420);
  EXPECT_EQ(first["outboundLinks"], 3);
  // The date is put into one form here, while answers.kz below keeps it exactly as it was given.
  EXPECT_EQ(first["kz"], "2024-05-18");
  EXPECT_EQ(first["answers"]["kz"], "2024-5-18");
  // The age runs from 18 May to the audit's local day, 20 May.
  EXPECT_EQ(first["snapshot"], (nlohmann::json{{"date", "2024-05-18"}, {"reading", "date"}, {"ageDays", 2}}));
  EXPECT_EQ(first["errors"], nlohmann::json::array());
  const nlohmann::json& failed = json["partners"][2];
  EXPECT_EQ(failed["group"], 2);
  EXPECT_EQ(failed["verdict"], "failed");
  EXPECT_EQ(failed["cause"], "other");
  EXPECT_EQ(failed["retried"], true);
  EXPECT_EQ(failed["fetch"]["outcome"], "request-failed");
  // The failure field has the same plain sentence as the notes; the request's own words, line
  // break included, stand apart under detail.
  EXPECT_EQ(failed["fetch"]["failure"], "the page could not be fetched");
  EXPECT_EQ(failed["fetch"]["detail"],
            (nlohmann::json{{"code", nullptr}, {"text", "Connection refused, by peer\nagain"}}));
  EXPECT_TRUE(failed["fetch"]["finalAddress"].is_null());
  EXPECT_EQ(first["fetch"]["finalAddress"], "http://www.shanshui.example/");
  EXPECT_EQ(first["fetch"]["redirects"], nlohmann::json::array());
  EXPECT_TRUE(failed["fetch"]["httpStatus"].is_null());
  EXPECT_TRUE(failed["outboundLinks"].is_null());
  EXPECT_TRUE(failed["kz"].is_null());
  EXPECT_EQ(failed["snapshot"]["reading"], "no-answer");
  // The error's number is written as hexadecimal text, not as a JSON number.
  EXPECT_EQ(failed["errors"][0],
            (nlohmann::json{{"method", "kz"}, {"code", "0x800A000D"}, {"description", "Type mismatch"}}));
}

TEST(AuditReportTableTest, RowsSummaryAndDate) {
  AuditResult result = sampleResult();
  result.interrupted = true;
  // More partners than rows is what an interrupted audit looks like: five were checked out of
  // nine, and the counts line must give both numbers.
  result.partnerCount = 9;
  const std::string table = auditToTable(result, {});
  EXPECT_NE(table.find("山水旅游网"), std::string::npos);
  EXPECT_NE(table.find("(image)"), std::string::npos);
  // Line breaks of a web text never break a table row.
  EXPECT_EQ(table.find("peer\nagain"), std::string::npos);
  EXPECT_NE(table.find("\n9 partners, 1 with a followed link back (2.31 s); interrupted after 5 of 9\n"
                       "  2 partners failed to answer"),
            std::string::npos);
  EXPECT_NE(table.find("\nAudited chayuan.example at 2024-05-20 "), std::string::npos);
  EXPECT_LT(table.find("taoci.example"), table.find("shanshui"));
}

// Every line fits a terminal of 80 columns, however long the web's texts.
TEST(AuditReportTableTest, ATerminalOf80ColumnsHoldsEveryLine) {
  AuditResult result = sampleResult();
  result.partners[0].link.anchorText = "山水旅游网山水旅游网山水旅游网山水旅游网";
  result.partners[0].link.address = "http://www.shanshui.example/a/very/long/path/to/the/partner/page.html";
  TableOptions options;
  options.width = 80;
  const std::string table = auditToTable(result, options);
  std::size_t lines = 0;
  // Walks the table line by line and relies on its last line ending in a newline; without one, end
  // would be npos and start would wrap round to 0.
  for (std::size_t start = 0; start < table.size(); ++lines) {
    const std::size_t end = table.find('\n', start);
    // The limit is in terminal columns, not bytes: a Chinese character takes three bytes in UTF-8,
    // so size() would reject lines that fit.
    EXPECT_LE(displayWidth(table.substr(start, end - start)), 80u) << table.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_GT(lines, 10u);
  // The ellipsis shows that a long text really was cut, and that the lines did not fit merely by
  // being short.
  EXPECT_NE(table.find("…"), std::string::npos);
  EXPECT_NE(table.find("\n     the page could not be fetched"), std::string::npos);  // the note on its own line
  // Without a width every cell is whole.
  EXPECT_NE(auditToTable(result, {}).find("山水旅游网山水旅游网山水旅游网山水旅游网"), std::string::npos);
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the image's bytes as they are, where text mode could translate line ends on
  // some platforms. A file that cannot be opened reads as an empty string, which then fails the
  // comparison.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(LinkImagesTest, TheProgramCarriesTheImagesOfTheSourceTree) {
  // TEVRAK_SOURCE_DIR must be set in the test's environment, since getenv returns null otherwise
  // and a path cannot be built from that.
  const std::filesystem::path folder = std::filesystem::path(std::getenv("TEVRAK_SOURCE_DIR")) / "linkimg";
  EXPECT_EQ(yesImage(), readFile(folder / "y.gif"));
  EXPECT_EQ(noImage(), readFile(folder / "n.gif"));
  for (std::string_view image : {yesImage(), noImage()}) {
    // A GIF's signature and screen descriptor take 6 + 7 = 13 bytes, so a real image is longer,
    // and the substr below stays in range.
    ASSERT_GT(image.size(), 13u);
    EXPECT_TRUE(image.starts_with("GIF89a"));
    // Width and height follow the signature as two 16-bit numbers, low byte first, so 10 00 is 16.
    // The length 4 has to be given because the literal holds zero bytes, and the view would
    // otherwise end at the first one.
    EXPECT_EQ(image.substr(6, 4), std::string_view("\x10\x00\x10\x00", 4));  // 16 by 16
    // The semicolon is the byte that closes a GIF, so an image cut short would fail here.
    EXPECT_TRUE(image.ends_with(";"));
  }
  EXPECT_NE(yesImage(), noImage());
}

}  // namespace
}  // namespace tevrak::report
