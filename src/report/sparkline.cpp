/*
 * Draws number series as rows of text blocks. partnerSparklines cuts the series to its last
 * points, then gives each figure to sparkline, which scales it by its own lowest and highest
 * value, so heights cannot be compared between rows. Labels are padded to one common width to keep
 * the columns in line.
 */
#include "report/sparkline.h"

#include <algorithm>

#include "report/chart_scale.h"
#include "report/display_width.h"

namespace tevrak::report {

namespace {

// Strings, not characters: each block takes several bytes in UTF-8.
constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr std::size_t kLevels = std::size(kBlocks);

std::string padded(const std::string& label, std::size_t width) {
  const std::size_t shown = displayWidth(label);
  return label + std::string(shown < width ? width - shown : 0, ' ');
}

}  // namespace

std::string sparkline(const std::vector<std::optional<std::int64_t>>& values) {
  std::optional<std::int64_t> low, high;
  for (const auto& value : values) {
    if (!value) continue;
    low = low ? std::min(*low, *value) : *value;
    high = high ? std::max(*high, *value) : *value;
  }
  std::string line;
  for (const auto& value : values) {
    if (!value) {
      line += "·";
    } else if (*high == *low) {
      // Equal values would divide zero by zero below; index 3 is the middle height.
      line += kBlocks[kLevels / 2 - 1];
    } else {
      const double share = static_cast<double>(*value - *low) / static_cast<double>(*high - *low);
      // From 10 to 18, the value 14 has share 0.5 and gets index 4; 18 would get 8, so the top is
      // capped at 7.
      line += kBlocks[std::min(kLevels - 1, static_cast<std::size_t>(share * static_cast<double>(kLevels)))];
    }
  }
  return line;
}

std::string partnerSparklines(const history::PartnerSeries& series, const ChartWords& words, std::size_t width) {
  const std::size_t first = series.points.size() > width ? series.points.size() - width : 0;
  const std::vector<history::PartnerPoint> points(series.points.begin() + static_cast<std::ptrdiff_t>(first),
                                                  series.points.end());
  using Member = std::optional<std::int64_t> history::PartnerPoint::*;
  const std::vector<std::pair<std::string, Member>> figures = {
      {words.baidu, &history::PartnerPoint::baidu},
      {words.google, &history::PartnerPoint::google},
      {words.outbound, &history::PartnerPoint::outbound},
      {words.snapshotAge, &history::PartnerPoint::snapshotAgeDays}};
  std::size_t labelWidth = displayWidth(words.failedDay);
  for (const auto& figure : figures) labelWidth = std::max(labelWidth, displayWidth(figure.first));
  std::string text;
  for (const auto& [label, member] : figures) {
    std::vector<std::optional<std::int64_t>> values;
    values.reserve(points.size());
    for (const history::PartnerPoint& point : points) values.push_back(point.*member);
    text += padded(label, labelWidth) + "  " + sparkline(values);
    // Searches from the end for the latest answer, which may be older than the last point when
    // that one has none.
    const auto last = std::find_if(values.rbegin(), values.rend(), [](const auto& v) { return v.has_value(); });
    text += "  " + (last != values.rend() ? groupedCount(**last) : words.noAnswer) + "\n";
  }
  std::string failed;
  std::size_t failures = 0;
  for (const history::PartnerPoint& point : points) {
    failed += point.failed ? "×" : "·";
    // Failures are counted over the shown points only, so the number matches the crosses in the
    // row.
    failures += point.failed ? 1 : 0;
  }
  text += padded(words.failedDay, labelWidth) + "  " + failed + "  " + std::to_string(failures) + "\n";
  return text;
}

}  // namespace tevrak::report
