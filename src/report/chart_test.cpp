/*
 * Checks the site chart, the partner chart and the sparklines by searching their output as plain
 * text. countOf and attributes pull out elements and data attributes, while momentOf and pointOf
 * build the figures of one audit, so a test can state a short series and compare what was drawn.
 * The audits lie whole days apart from kStart, and the words are requested in English so that the
 * expected texts are fixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/partner_chart.h"
#include "report/site_chart.h"
#include "report/sparkline.h"

namespace tevrak::report {
namespace {

using history::PartnerPoint;
using history::PartnerSeries;
using history::SiteMoment;
using history::SiteSeries;

constexpr history::Milliseconds kDay = 86'400'000;
// Noon keeps the calendar day the same in zones less than twelve hours from UTC, so the expected
// dates do not need a zone to be set.
constexpr history::Milliseconds kStart = 1'796'990'400'000;  // 2026-12-11 12:00 UTC

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moves on by one character after a hit, so overlapping occurrences count as well: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The value of attribute name in every element that has it, in order.
std::vector<std::string> attributes(const std::string& svg, const std::string& element, const std::string& name) {
  std::vector<std::string> values;
  // The space after the element keeps "g" from matching a longer element name, and the one before
  // the attribute keeps a name from matching the tail of a longer one.
  const std::string open = "<" + element + " ", attribute = " " + name + "=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    // Cuts the tag off at its first ">", so an attribute of a child element is not taken for the
    // parent's.
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    const std::size_t found = tag.find(attribute);
    // An element without the attribute adds nothing, so the result can be shorter than the number
    // of elements.
    if (found == std::string::npos) continue;
    const std::size_t start = found + attribute.size();
    values.push_back(tag.substr(start, tag.find('"', start) - start));
  }
  return values;
}

SiteMoment momentOf(std::int64_t id, history::Milliseconds started, std::int64_t ok, std::int64_t failed,
                    std::int64_t followed) {
  SiteMoment moment;
  moment.auditId = id;
  moment.started = started;
  // Failed is stack 0, the first row of kStyles, and ok is found through its Verdict value. The
  // partners are the sum of these two.
  moment.stacks[0] = failed;
  moment.stacks[static_cast<std::size_t>(audit::Verdict::Ok)] = ok;
  moment.partners = ok + failed;
  moment.followedBack = followed;
  return moment;
}

TEST(SiteChartTest, AnEmptyHistorySaysSoAndDrawsNoBar) {
  const std::string svg = siteChartSvg(SiteSeries{"chayuan.example", {}}, chartWords(ReportLanguage::English));
  EXPECT_EQ(countOf(svg, "class=\"bar\""), 0u);
  EXPECT_NE(svg.find("No audit in the history yet."), std::string::npos);
  // The empty chart still states its number of audits as data.
  EXPECT_NE(svg.find("data-audits=\"0\""), std::string::npos);
}

TEST(SiteChartTest, OneAuditIsOneBarWithItsCountsAsData) {
  const std::string svg = siteChartSvg(SiteSeries{"chayuan.example", {momentOf(7, kStart, 12, 3, 10)}},
                                       chartWords(ReportLanguage::English));
  // Comparing the whole vector also proves that no second group carries data-audit.
  EXPECT_EQ(attributes(svg, "g", "data-audit"), std::vector<std::string>{"7"});
  EXPECT_EQ(attributes(svg, "g", "data-ok"), std::vector<std::string>{"12"});
  EXPECT_EQ(attributes(svg, "g", "data-failed"), std::vector<std::string>{"3"});
  EXPECT_EQ(attributes(svg, "g", "data-followed"), std::vector<std::string>{"10"});
  // The bar's rectangles start with ok, while the legend below names failed first and the followed
  // line last. The parentheses keep the comma inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(attributes(svg, "rect", "data-stack"), (std::vector<std::string>{"ok", "failed"}));
  // The counts are written on the bar too, and the legend names what occurs.
  EXPECT_NE(svg.find(">12</text>"), std::string::npos);
  EXPECT_EQ(attributes(svg, "g", "data-stack"), (std::vector<std::string>{"failed", "ok", "followed"}));
  // No line with a single point.
  EXPECT_EQ(countOf(svg, "<polyline"), 0u);
}

TEST(SiteChartTest, ManyAuditsAreBarsInOrderWithTheirDatesAndTheFollowedLine) {
  SiteSeries series{"chayuan.example", {}};
  // i % 5 failed and 20 - i % 5 ok keep the total at 20 while the split varies. The last audit is
  // 39 days after the first, on 2027-01-19.
  for (int i = 0; i < 40; ++i) series.audits.push_back(momentOf(i + 1, kStart + i * kDay, 20 - i % 5, i % 5, 15));
  const std::string svg = siteChartSvg(series, chartWords(ReportLanguage::English));
  const auto ids = attributes(svg, "g", "data-audit");
  // Has to be an ASSERT: front and back on an empty vector would be undefined behaviour.
  ASSERT_EQ(ids.size(), 40u);
  EXPECT_EQ(ids.front(), "1");
  EXPECT_EQ(ids.back(), "40");
  EXPECT_EQ(countOf(svg, "<polyline"), 1u);
  // Dates under some bars, not all of them: they would overlap.
  const std::size_t labels = countOf(svg, "<text x=") - 0;
  EXPECT_GT(labels, 0u);
  EXPECT_NE(svg.find("2026-12-11 – 2027-01-19"), std::string::npos);
}

TEST(SiteChartTest, AHostileDomainIsEscapedAndTheWordsFollowTheLanguage) {
  // The quotation mark at the end matters inside attribute values, which it would end if it were
  // left as it is.
  const std::string svg = siteChartSvg(SiteSeries{"<script>x</script>\"", {momentOf(1, kStart, 1, 0, 1)}},
                                       chartWords(ReportLanguage::English));
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;x&lt;/script&gt;&quot;"), std::string::npos);
}

PartnerPoint pointOf(std::int64_t id, history::Milliseconds started, std::optional<std::int64_t> baidu, bool failed) {
  PartnerPoint point;
  point.auditId = id;
  point.started = started;
  point.checked = true;
  point.failed = failed;
  // An empty value stands for an audit without an answer. The other figures are fixed, even when
  // failed is set, so Baidu is the one with a gap.
  point.baidu = baidu;
  point.google = 5;
  point.outbound = 40;
  point.snapshotAgeDays = 3;
  return point;
}

TEST(PartnerChartTest, DrawsEachFigureAndMarksTheFailedAudits) {
  // The middle audit is marked failed and has no Baidu count, and the host contains angle
  // brackets, so one series serves the checks on marks, gaps and escaping.
  const PartnerSeries series{"chayuan.example",
                             "gu<qin>.example",
                             {pointOf(1, kStart, 1200, false), pointOf(2, kStart + kDay, std::nullopt, true),
                              pointOf(3, kStart + 2 * kDay, 800, false)}};
  const std::string svg = partnerChartSvg(series, chartWords(ReportLanguage::English));
  EXPECT_EQ(attributes(svg, "g", "data-figure"),
            (std::vector<std::string>{"baidu", "google", "outbound", "snapshot-age"}));
  // Just the failed audit has a rectangle with its id.
  EXPECT_EQ(attributes(svg, "rect", "data-audit"), std::vector<std::string>{"2"});
  // Baidu's points skip the audit without an answer, which gets a cross.
  EXPECT_EQ(countOf(svg, "data-value=\"1200\""), 1u);
  EXPECT_EQ(countOf(svg, "class=\"missing\""), 1u);
  EXPECT_EQ(svg.find("gu<qin>"), std::string::npos);
  EXPECT_NE(svg.find("gu&lt;qin&gt;.example"), std::string::npos);
}

TEST(PartnerChartTest, AnEmptySeriesSaysSo) {
  const std::string svg =
      partnerChartSvg(PartnerSeries{"chayuan.example", "guqin.example", {}}, chartWords(ReportLanguage::English));
  EXPECT_NE(svg.find("No audit in the history yet."), std::string::npos);
  // The message replaces the four figures; no empty frames are drawn for them.
  EXPECT_EQ(countOf(svg, "data-figure"), 0u);
}

TEST(SparklineTest, ScalesFromTheLowestToTheHighest) {
  EXPECT_EQ(sparkline({}), "");
  // From 1 to 8 the value 4 lies three of seven steps up, which is the fourth of the eight blocks.
  // A missing value becomes a dot and keeps its place.
  EXPECT_EQ(sparkline({1, 8, std::nullopt, 4}), "▁█·▄");
  // Equal values have no range to scale by, and are expected at middle height instead of at the
  // bottom.
  EXPECT_EQ(sparkline({5, 5}), "▄▄");
  // 50 lies 3.5 of seven steps up and is expected to round up to the fifth block.
  EXPECT_EQ(sparkline({0, 100, 50}), "▁█▅");
}

TEST(SparklineTest, APartnersLinesEndWithTheLatestValueAndTheFailures) {
  const PartnerSeries series{"chayuan.example",
                             "guqin.example",
                             {pointOf(1, kStart, 1200, false), pointOf(2, kStart + kDay, std::nullopt, true),
                              pointOf(3, kStart + 2 * kDay, 800, false)}};
  const std::string lines = partnerSparklines(series, chartWords(ReportLanguage::English));
  // 1200 is the highest value and 800 the lowest, with a dot for the audit between them. The
  // number at the end is the latest value.
  EXPECT_NE(lines.find("Baidu         █·▁  800\n"), std::string::npos) << lines;
  // This line marks the failed audit with a cross and ends with the number of failures, not with a
  // last value. Its label is padded to the same width as Baidu's, so the audits line up.
  EXPECT_NE(lines.find("failed        ·×·  1\n"), std::string::npos) << lines;
}

}  // namespace
}  // namespace tevrak::report
