/*
 * Draws a site's audits as one SVG chart, from the back to the front: grid, stacked bars, the line
 * of followed links, dates and legend. The legend is laid out first on a throwaway writer, because
 * the real writer puts the height into its opening tag and the height depends on the legend's
 * rows. Bars and line share one scale, so counts of partners and followed links can be compared by
 * height. Bars, dots and dates share one horizontal axis, indexed by the audit's place in the
 * series. A series without audits ends early with a title and a message.
 */
#include "report/site_chart.h"

#include <algorithm>
#include <array>
#include <optional>

#include "report/chart_scale.h"
#include "report/chart_style.h"
#include "report/report_dates.h"
#include "report/svg_writer.h"

namespace tevrak::report {

namespace {

using history::kSeriesStacks;
using history::SiteMoment;

constexpr double kWidth = 640;
constexpr double kPlotTop = 40;
constexpr double kPlotHeight = 190;
constexpr double kLeft = 44;
constexpr double kRight = kWidth - 14;
constexpr double kBaseline = kPlotTop + kPlotHeight;
// Room under the plot for the dates and the caption.
constexpr double kLegendTop = kBaseline + 50;
constexpr double kLegendRow = 20;

// Bottom to top: ok first, the worst verdicts above it, the partners not
// checked on top.
constexpr std::array<std::size_t, kSeriesStacks> kStackOrder = [] {
  std::array<std::size_t, kSeriesStacks> order{};
  // The index counts down from the last stack but one, and the last stack is then put on top: five
  // stacks would give 3, 2, 1, 0, 4.
  for (std::size_t i = 0; i + 1 < kSeriesStacks; ++i) order[i] = kSeriesStacks - 2 - i;
  order[kSeriesStacks - 1] = kSeriesStacks - 1;
  return order;
}();

// Lists the stacks by index, not in the drawing order, and skips those at zero. Without any count
// the brackets are left out too, so no empty pair appears.
std::string barTitle(const SiteMoment& moment, const ChartWords& words) {
  std::string title =
      report::dateTimeOf(moment.started) + ": " + std::to_string(moment.partners) + " " + words.partners;
  std::string parts;
  for (std::size_t stack = 0; stack < kSeriesStacks; ++stack) {
    if (moment.stacks[stack] == 0) continue;
    parts += (parts.empty() ? "" : ", ") + std::to_string(moment.stacks[stack]) + " " + words.stack(stack);
  }
  if (!parts.empty()) title += " (" + parts + ")";
  return title + "; " + std::to_string(moment.followedBack) + " " + words.followedBack;
}

struct LegendItem {
  std::string label;
  std::optional<std::size_t> stack;  // none: the followed links' line
};

// The legend under the plot, in as many rows as its items need; returns
// where it ends.
double drawLegend(SvgWriter& svg, const std::vector<LegendItem>& items, const std::string& prefix) {
  double x = kLeft, y = kLegendTop;
  svg.open("g", {{"class", "legend"}, {"font-size", "12"}, {"fill", "#222"}});
  for (const LegendItem& item : items) {
    // 18 is the room for the sample before the label, 16 the gap after it. A label 66 wide takes
    // 100, so items start at 44, 144, 244, 344 and 444; a sixth would end at 644, past kRight at
    // 626, and opens a second row.
    const double width = 18 + textWidth(item.label, 12) + 16;
    // The second test keeps an item wider than a whole row from leaving an empty row before it.
    if (x + width > kRight && x > kLeft) {
      x = kLeft;
      y += kLegendRow;
    }
    svg.open("g",
             {{"class", "legend-item"}, {"data-stack", item.stack ? history::stackName(*item.stack) : "followed"}});
    if (item.stack) {
      const std::string fill = "url(#" + stackPatternId(prefix, *item.stack) + ")";
      svg.element("rect", {{"x", svgNumber(x)},
                           {"y", svgNumber(y - 10)},
                           {"width", "12"},
                           {"height", "12"},
                           {"fill", fill},
                           {"stroke", "#555"},
                           {"stroke-width", "0.5"}});
    } else {
      svg.element("line", {{"x1", svgNumber(x - 2)},
                           {"x2", svgNumber(x + 14)},
                           {"y1", svgNumber(y - 4)},
                           {"y2", svgNumber(y - 4)},
                           {"stroke", kLineColour},
                           {"stroke-width", "2"},
                           {"stroke-dasharray", "4 2"}});
      svg.element("circle", {{"cx", svgNumber(x + 6)}, {"cy", svgNumber(y - 4)}, {"r", "3"}, {"fill", kLineColour}});
    }
    svg.textElement("text", item.label, {{"x", svgNumber(x + 18)}, {"y", svgNumber(y)}});
    svg.close();
    x += width;
  }
  svg.close();
  return y + 12;
}

}  // namespace

// idPrefix must be the same for the pattern definitions, the bars and the legend, since the fills
// find their patterns by id.
std::string siteChartSvg(const history::SiteSeries& series, const ChartWords& words, const std::string& idPrefix) {
  const std::size_t count = series.audits.size();
  const std::string title = fill(words.siteTitle, {std::to_string(count), series.domain});
  // The legend's items: the stacks that occur, then the line.
  std::vector<LegendItem> legend;
  for (const std::size_t stack : kStackOrder) {
    const bool occurs = std::any_of(series.audits.begin(), series.audits.end(),
                                    [stack](const SiteMoment& moment) { return moment.stacks[stack] > 0; });
    // Inserting at the front turns the bottom-to-top order round, so the legend reads like a bar
    // from its top down.
    if (occurs) legend.insert(legend.begin(), {words.stack(stack), stack});
  }
  if (count > 0) legend.push_back({words.followedBack, std::nullopt});
  // The height: the legend's rows, found by laying it out once.
  double legendEnd = kLegendTop;
  {
    // Only the returned end counts; the probe's markup is dropped. The call near the end must get
    // the same items, or the height would no longer fit the rows.
    SvgWriter probe(kWidth, 1, "");
    legendEnd = drawLegend(probe, legend, idPrefix);
  }
  const double height = count == 0 ? 90 : legendEnd + 8;
  SvgWriter svg(kWidth, height, title,
                {{"class", "chart site-chart"},
                 {"data-audits", std::to_string(count)},
                 {"data-domain", series.domain},
                 {"font-family", "sans-serif"}});
  svg.textElement(
      "text", title,
      {{"x", svgNumber(kLeft)}, {"y", "20"}, {"font-size", "14"}, {"font-weight", "bold"}, {"fill", "#222"}});
  // Everything after this branch can count on at least one audit.
  if (count == 0) {
    svg.textElement("text", words.noAudits,
                    {{"class", "empty"}, {"x", svgNumber(kLeft)}, {"y", "56"}, {"font-size", "13"}, {"fill", "#666"}});
    return svg.finish();
  }
  svg.raw(stackPatternDefs(idPrefix));

  std::int64_t maximum = 0;
  // followedBack counts too, since the line is drawn on the same scale. The stacks' sum is not
  // looked at, so a bar fits only while its stacks add up to no more than the maximum.
  for (const SiteMoment& moment : series.audits) maximum = std::max({maximum, moment.partners, moment.followedBack});
  const ValueScale scale = valueScale(static_cast<double>(maximum));
  // With a top of 100, a value of 50 lands at 230 - 95 = 135. The division needs a top above zero,
  // also when each count is zero.
  const auto yOf = [&](double value) { return kBaseline - value / scale.top * kPlotHeight; };

  // The value axis: its grid lines and their counts, and what it counts.
  svg.open("g", {{"class", "values"}, {"font-size", "11"}, {"fill", "#444"}, {"text-anchor", "end"}});
  // Repeated adding may overshoot the top by a rounding error; the small margin keeps the last
  // grid line. The step must be above zero for the loop to end.
  for (double value = 0; value <= scale.top + 1e-9; value += scale.step) {
    svg.element("line", {{"x1", svgNumber(kLeft)},
                         {"x2", svgNumber(kRight)},
                         {"y1", svgNumber(yOf(value))},
                         {"y2", svgNumber(yOf(value))},
                         {"stroke", kGridColour}});
    svg.textElement("text", groupedCount(static_cast<std::int64_t>(value)),
                    {{"x", svgNumber(kLeft - 5)}, {"y", svgNumber(yOf(value) + 4)}});
  }
  svg.close();
  svg.textElement("text", words.partnersAxis,
                  {{"x", "4"}, {"y", svgNumber(kPlotTop - 8)}, {"font-size", "11"}, {"fill", "#444"}});

  const DateAxis axis{kLeft, kRight, count};
  const double barWidth = std::min(44.0, axis.slot() * 0.72);
  const bool roomForCounts = barWidth >= 18;
  svg.open("g", {{"class", "bars"}});
  for (std::size_t i = 0; i < count; ++i) {
    const SiteMoment& moment = series.audits[i];
    const std::string audit = std::to_string(moment.auditId), date = report::isoTimeOf(moment.started),
                      partners = std::to_string(moment.partners), followed = std::to_string(moment.followedBack);
    SvgAttributeList attributes = {{"class", "bar"},
                                   {"data-audit", audit},
                                   {"data-date", date},
                                   {"data-partners", partners},
                                   {"data-followed", followed}};
    for (std::size_t stack = 0; stack < kSeriesStacks; ++stack) {
      attributes.emplace_back(std::string("data-") + history::stackName(stack), std::to_string(moment.stacks[stack]));
    }
    svg.open("g", attributes);
    svg.textElement("title", barTitle(moment, words));
    const double x = axis.centre(i) - barWidth / 2;
    // Counted in partners, not in SVG units; yOf converts both edges.
    double bottom = 0;
    for (const std::size_t stack : kStackOrder) {
      const std::int64_t value = moment.stacks[stack];
      if (value == 0) continue;
      // With a top of 100, a first stack of 60 gets y = 116 and h = 114, and a second of 20 sits
      // on it at y = 78 with h = 38.
      const double y = yOf(bottom + static_cast<double>(value)), h = yOf(bottom) - y;
      svg.element("rect", {{"class", "stack"},
                           {"data-stack", history::stackName(stack)},
                           {"data-count", std::to_string(value)},
                           {"x", svgNumber(x)},
                           {"y", svgNumber(y)},
                           {"width", svgNumber(barWidth)},
                           {"height", svgNumber(h)},
                           {"fill", "url(#" + stackPatternId(idPrefix, stack) + ")"},
                           {"stroke", "#fff"},
                           {"stroke-width", "0.5"}});
      // Text of size 11 needs this much room; a smaller piece still has its count in data-count.
      // The white stroke painted under the letters keeps them readable on a pattern.
      if (roomForCounts && h >= 14) {
        svg.textElement("text", std::to_string(value),
                        {{"x", svgNumber(x + barWidth / 2)},
                         {"y", svgNumber(y + h / 2 + 4)},
                         {"font-size", "11"},
                         {"text-anchor", "middle"},
                         {"fill", "#111"},
                         {"stroke", "#fff"},
                         {"stroke-width", "3"},
                         {"paint-order", "stroke"},
                         {"font-weight", "bold"}});
      }
      bottom += static_cast<double>(value);
    }
    // The total stands above the bar, so it gets by with less width than the counts inside: a bar
    // 15 wide shows its total only.
    if (barWidth >= 12) {
      svg.textElement("text", partners,
                      {{"class", "total"},
                       {"x", svgNumber(x + barWidth / 2)},
                       {"y", svgNumber(yOf(static_cast<double>(moment.partners)) - 4)},
                       {"font-size", "11"},
                       {"text-anchor", "middle"},
                       {"fill", "#222"}});
    }
    svg.close();
  }
  svg.close();

  // The followed links back over the bars, the last count written beside
  // its point.
  std::string points;
  for (std::size_t i = 0; i < count; ++i) {
    points += (i ? " " : "") + svgNumber(axis.centre(i)) + "," +
              svgNumber(yOf(static_cast<double>(series.audits[i].followedBack)));
  }
  // SVG paints in document order, so this group has to follow the bars to lie over them.
  svg.open("g", {{"class", "followed"}});
  if (count > 1) {
    svg.element("polyline", {{"points", points},
                             {"fill", "none"},
                             {"stroke", kLineColour},
                             {"stroke-width", "2"},
                             {"stroke-dasharray", "4 2"}});
  }
  // With more than 120 audits each has under 5 of the 582 units of width, less than the 6 that a
  // full dot covers.
  const double dot = count > 120 ? 1.2 : 3;
  for (std::size_t i = 0; i < count; ++i) {
    svg.element("circle", {{"data-audit", std::to_string(series.audits[i].auditId)},
                           {"data-followed", std::to_string(series.audits[i].followedBack)},
                           {"cx", svgNumber(axis.centre(i))},
                           {"cy", svgNumber(yOf(static_cast<double>(series.audits[i].followedBack)))},
                           {"r", svgNumber(dot)},
                           {"fill", kLineColour},
                           {"stroke", "#fff"},
                           {"stroke-width", "1"}});
  }
  svg.close();

  std::vector<history::Milliseconds> dates;
  dates.reserve(count);
  // One date per audit in series order, to match the count given to the axis.
  for (const SiteMoment& moment : series.audits) dates.push_back(moment.started);
  drawDateAxis(svg, axis, kBaseline, dates, words.dateAxis);
  drawLegend(svg, legend, idPrefix);
  return svg.finish();
}

}  // namespace tevrak::report
