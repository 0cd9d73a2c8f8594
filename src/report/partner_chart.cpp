/*
 * Turns one partner's series of audits into the text of an SVG chart. The layout is worked out
 * first, from fixed heights and the number of panels, and a series without audits ends early with
 * a title and a short note. Otherwise the parts are written back to front, since SVG paints in
 * document order: the bands of failed audits, the panels over them, then the date axis and the
 * legend. Bands, points, crosses and dates share one axis, so an audit keeps its column
 * throughout. Failure and a figure's answer are read separately, so a failed audit can still have
 * a dot.
 */
#include "report/partner_chart.h"

#include <algorithm>
#include <optional>

#include "report/chart_scale.h"
#include "report/chart_style.h"
#include "report/report_dates.h"
#include "report/svg_writer.h"

namespace tevrak::report {

namespace {

using history::PartnerPoint;

constexpr double kWidth = 640;
// Leaves room for the value labels, which end 5 units left of this edge, at x = 65.
constexpr double kLeft = 70;
constexpr double kRight = kWidth - 14;
constexpr double kTop = 34;
constexpr double kPanel = 96;      // a panel with its heading
constexpr double kPanelPlot = 64;  // its plot
constexpr double kStrip = 18;      // the failed audits' row
// Index of the stack pattern that fills the failed marks; the pattern's id is built from it and
// the chart's prefix.
constexpr std::size_t kFailedStack = 0;

// The pointer to member picks which optional count of a point the panel plots, so that drawPanel
// serves each figure without knowing its meaning.
struct Figure {
  const char* name;
  std::string label;
  std::optional<std::int64_t> PartnerPoint::*value;
};

// The order here is the order of the panels from top to bottom, and the number of entries sets the
// chart's height. The names go into data-figure and stay fixed, while the labels follow the words
// passed in.
std::vector<Figure> figuresOf(const ChartWords& words) {
  return {{"baidu", words.baidu, &PartnerPoint::baidu},
          {"google", words.google, &PartnerPoint::google},
          {"outbound", words.outbound, &PartnerPoint::outbound},
          {"snapshot-age", words.snapshotAge + " (" + words.days + ")", &PartnerPoint::snapshotAgeDays}};
}

// The plot starts 22 below top and is 64 high: for top = 34 it runs from y = 56 to the base line
// at 120, and the next panel begins at 130.
void drawPanel(SvgWriter& svg, const Figure& figure, const std::vector<PartnerPoint>& points, const DateAxis& axis,
               double top) {
  const double plotTop = top + 22, baseline = plotTop + kPanelPlot;
  std::int64_t maximum = 0;
  std::optional<std::int64_t> last;
  for (const PartnerPoint& point : points) {
    if (const auto value = point.*figure.value) {
      maximum = std::max(maximum, *value);
      // Overwritten at each answer, so the heading shows the latest answered value, which may be
      // older than the latest audit.
      last = *value;
    }
  }
  // A panel without an answer leaves maximum at 0; the scale's top must be above 0 even then,
  // since yOf divides by it.
  const ValueScale scale = valueScale(static_cast<double>(maximum), 2);
  // SVG's y grows downwards, so values are subtracted from the base line: 0 lands on it, and half
  // of scale.top lies 32 units above it.
  const auto yOf = [&](std::int64_t value) { return baseline - static_cast<double>(value) / scale.top * kPanelPlot; };
  svg.open("g", {{"class", "figure"}, {"data-figure", figure.name}});
  std::string heading = figure.label;
  if (last) heading += ": " + groupedCount(*last);
  svg.textElement("text", heading,
                  {{"x", svgNumber(kLeft)},
                   {"y", svgNumber(top + 14)},
                   {"font-size", "12"},
                   {"font-weight", "bold"},
                   {"fill", "#222"}});
  for (const double value : {0.0, scale.top}) {
    const double y = yOf(static_cast<std::int64_t>(value));
    svg.element("line", {{"x1", svgNumber(kLeft)},
                         {"x2", svgNumber(kRight)},
                         {"y1", svgNumber(y)},
                         {"y2", svgNumber(y)},
                         {"stroke", value == 0 ? kAxisColour : kGridColour}});
    svg.textElement("text", groupedCount(static_cast<std::int64_t>(value)),
                    {{"x", svgNumber(kLeft - 5)},
                     {"y", svgNumber(y + 4)},
                     {"font-size", "11"},
                     {"text-anchor", "end"},
                     {"fill", "#444"}});
  }
  // The line runs between answers of consecutive audits only.
  std::string path;
  // Only whether this is set matters: the first answer after a gap starts a new subpath with M,
  // the others go on with L. Answers 5, none, 7, 8 give M, M, L, so no stroke crosses the gap.
  std::optional<std::size_t> previous;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto value = points[i].*figure.value;
    if (!value) {
      previous.reset();
      continue;
    }
    path += (previous ? " L" : " M") + svgNumber(axis.centre(i)) + "," + svgNumber(yOf(*value));
    previous = i;
  }
  if (!path.empty()) {
    // Each piece begins with a space, and substr(1) drops the first. An answer with gaps on both
    // sides leaves a lone M, which draws no line; its circle below is what shows it.
    svg.element("path", {{"d", path.substr(1)}, {"fill", "none"}, {"stroke", kLineColour}, {"stroke-width", "1.6"}});
  }
  const double dot = points.size() > 120 ? 1.2 : 2.6;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string audit = std::to_string(points[i].auditId);
    if (const auto value = points[i].*figure.value) {
      svg.element("circle", {{"class", "point"},
                             {"data-audit", audit},
                             {"data-value", std::to_string(*value)},
                             {"cx", svgNumber(axis.centre(i))},
                             {"cy", svgNumber(yOf(*value))},
                             {"r", svgNumber(dot)},
                             {"fill", kLineColour}});
    } else {
      // A small cross on the base line: this audit got no answer.
      const double x = axis.centre(i), y = baseline - 4;
      // The arms reach 3 units from a centre 4 above the base line, so the cross ends just above
      // the axis line.
      svg.element("path", {{"class", "missing"},
                           {"data-audit", audit},
                           {"d", "M" + svgNumber(x - 3) + "," + svgNumber(y - 3) + " L" + svgNumber(x + 3) + "," +
                                     svgNumber(y + 3) + " M" + svgNumber(x + 3) + "," + svgNumber(y - 3) + " L" +
                                     svgNumber(x - 3) + "," + svgNumber(y + 3)},
                           {"stroke", "#888"},
                           {"stroke-width", "1.2"}});
    }
  }
  svg.close();
}

}  // namespace

std::string partnerChartSvg(const history::PartnerSeries& series, const ChartWords& words,
                            const std::string& idPrefix) {
  const std::size_t count = series.points.size();
  const std::string title = fill(words.partnerTitle, {series.host, series.domain});
  const std::vector<Figure> figures = figuresOf(words);
  // With four figures the strip begins at 34 + 4 * 96 + 4 = 422, the date axis's base line is 444,
  // the legend's text stands at 496 and the height is 506.
  const double stripTop = kTop + kPanel * static_cast<double>(figures.size()) + 4;
  const double baseline = stripTop + kStrip + 4;
  const double legendY = baseline + 52;
  const double height = count == 0 ? 90 : legendY + 10;
  SvgWriter svg(kWidth, height, title,
                {{"class", "chart partner-chart"},
                 {"data-audits", std::to_string(count)},
                 {"data-host", series.host},
                 {"font-family", "sans-serif"}});
  svg.textElement(
      "text", title,
      {{"x", svgNumber(kLeft)}, {"y", "20"}, {"font-size", "14"}, {"font-weight", "bold"}, {"fill", "#222"}});
  if (count == 0) {
    svg.textElement("text", words.noAudits,
                    {{"class", "empty"}, {"x", svgNumber(kLeft)}, {"y", "56"}, {"font-size", "13"}, {"fill", "#666"}});
    return svg.finish();
  }
  // The fill below refers to a pattern by its id, so definitions and reference must use the same
  // idPrefix. Ids count for a whole HTML page, so charts embedded together need different
  // prefixes.
  svg.raw(stackPatternDefs(idPrefix));
  const DateAxis axis{kLeft, kRight, count};
  const std::string failedFill = "url(#" + stackPatternId(idPrefix, kFailedStack) + ")";
  // Four fifths of an audit's slot, held between 1 and 16: a slot of 10 gives 8, one of 0.5 gives
  // 1, so that marks do not vanish in a long series.
  const double markWidth = std::max(1.0, std::min(16.0, axis.slot() * 0.8));

  // The failed audits: a faint band up through the panels, and a mark in
  // their own row.
  svg.open("g", {{"class", "failed-days"}});
  for (std::size_t i = 0; i < count; ++i) {
    if (!series.points[i].failed) continue;
    const double x = axis.centre(i) - markWidth / 2;
    // The band ends exactly at stripTop: with four panels it starts at y = 54 and is 368 high,
    // down to 422.
    svg.element("rect", {{"x", svgNumber(x)},
                         {"y", svgNumber(kTop + 20)},
                         {"width", svgNumber(markWidth)},
                         {"height", svgNumber(stripTop - kTop - 20)},
                         {"fill", kFailedColour},
                         {"opacity", "0.12"}});
    // Opened rather than written as a single element so that it can hold a title child, which
    // browsers show as a tooltip. The attribute's date is in UTC, the tooltip's in local time.
    svg.open("rect", {{"class", "failed-day"},
                      {"data-audit", std::to_string(series.points[i].auditId)},
                      {"data-date", report::isoTimeOf(series.points[i].started)},
                      {"x", svgNumber(x)},
                      {"y", svgNumber(stripTop + 2)},
                      {"width", svgNumber(markWidth)},
                      {"height", svgNumber(kStrip - 4)},
                      {"fill", failedFill}});
    svg.textElement("title", report::dateTimeOf(series.points[i].started) + ": " + words.failedDay);
    svg.close();
  }
  svg.close();
  svg.textElement("text", words.failedDay,
                  {{"x", svgNumber(kLeft - 5)},
                   {"y", svgNumber(stripTop + kStrip - 5)},
                   {"font-size", "11"},
                   {"text-anchor", "end"},
                   {"fill", "#444"}});
  for (std::size_t f = 0; f < figures.size(); ++f) {
    drawPanel(svg, figures[f], series.points, axis, kTop + kPanel * static_cast<double>(f));
  }
  // One date per audit, failed or not, so that an index in dates is the same index on the axis.
  std::vector<history::Milliseconds> dates;
  dates.reserve(count);
  for (const PartnerPoint& point : series.points) dates.push_back(point.started);
  drawDateAxis(svg, axis, baseline, dates, words.dateAxis);

  // The legend: the failed mark and the no-answer cross.
  svg.open("g", {{"class", "legend"}, {"font-size", "12"}, {"fill", "#222"}});
  svg.element("rect", {{"x", svgNumber(kLeft)},
                       {"y", svgNumber(legendY - 10)},
                       {"width", "12"},
                       {"height", "12"},
                       {"fill", failedFill}});
  svg.textElement("text", words.failedDay, {{"x", svgNumber(kLeft + 18)}, {"y", svgNumber(legendY)}});
  // The first legend text varies in length with the language, so the cross's place is measured;
  // the 12 must match the group's font size.
  const double next = kLeft + 18 + textWidth(words.failedDay, 12) + 20;
  svg.element("path", {{"d", "M" + svgNumber(next) + "," + svgNumber(legendY - 9) + " l8,8 m0,-8 l-8,8"},
                       {"stroke", "#888"},
                       {"stroke-width", "1.2"}});
  svg.textElement("text", words.noAnswer, {{"x", svgNumber(next + 14)}, {"y", svgNumber(legendY)}});
  svg.close();
  return svg.finish();
}

}  // namespace tevrak::report
