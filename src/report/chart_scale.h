// What both charts share: the value axis's round steps, the audits spread
// evenly along the date axis with as many date labels as fit, and a text's
// width as a chart's fonts draw it, for laying out labels and legends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/audit_record.h"
#include "report/svg_writer.h"

namespace tevrak::report {

// Round steps up to at least maximum: {0, step, ..., top}, about `ticks` of them.
struct ValueScale {
  double top = 1;
  double step = 1;
};
ValueScale valueScale(double maximum, int ticks = 4);

// "1,234,567": counts on an axis.
std::string groupedCount(std::int64_t value);

// The width of text at fontSize: wide characters (CJK) a full em, the rest
// about six tenths of one.
double textWidth(std::string_view text, double fontSize);

// The date axis: the audits in slots of equal width from left to right.
struct DateAxis {
  double left = 0, right = 0;
  std::size_t count = 0;
  double slot() const { return count ? (right - left) / static_cast<double>(count) : 0; }
  double centre(std::size_t index) const { return left + slot() * (static_cast<double>(index) + 0.5); }
};

// Draws the axis's line at baseline, the date ("12-11") under every audit
// that has room for one, and under them the caption with the first and
// last day ("date of the audit: 2026-12-11 – 2027-01-08").
void drawDateAxis(SvgWriter& svg, const DateAxis& axis, double baseline,
                  const std::vector<history::Milliseconds>& dates, std::string_view caption);

}  // namespace tevrak::report
