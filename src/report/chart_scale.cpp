/*
 * Works out what the charts are laid out by, namely axis steps, grouped digits and estimated text
 * widths, and draws the date axis through an SvgWriter. drawDateAxis takes its positions from
 * DateAxis and its days from dateOf, and expects the dates in the order of the slots. No state is
 * kept between calls.
 */
#include "report/chart_scale.h"

#include <algorithm>
#include <cmath>

#include "report/chart_style.h"
#include "report/report_dates.h"

namespace tevrak::report {

ValueScale valueScale(double maximum, int ticks) {
  // Written as a negation so that NaN ends here too; log10 below needs a positive number.
  if (!(maximum > 0)) return {1, 1};
  const double rough = maximum / std::max(1, ticks);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  // For a maximum of 90 and 4 ticks, rough is 22.5 and magnitude 10; the steps 10 and 20 are too
  // small, 25 is taken, and the top becomes 100.
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= rough) break;
  }
  // Whole numbers only: partners and links come in ones.
  step = std::max(1.0, std::round(step));
  // Rounding up to a whole step keeps the maximum on the axis. For 9, the step 2.5 has been
  // rounded to 3, and the top is 9.
  return {std::ceil(maximum / step) * step, step};
}

std::string groupedCount(std::int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works from the right, so positions still to come do not shift: 1234567 gets a comma at 4, then
  // at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return value < 0 ? "-" + digits : digits;
}

double textWidth(std::string_view text, double fontSize) {
  double width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    // Lead bytes of U+2E80 and above (E2 BA 80 ...): CJK and full-width forms.
    const bool wide =
        c >= 0xE3 || (c == 0xE2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBA);
    // At size 10, "ab" comes to 12 and one CJK character to 10.
    width += wide ? fontSize : fontSize * 0.6;
  }
  return width;
}

void drawDateAxis(SvgWriter& svg, const DateAxis& axis, double baseline,
                  const std::vector<history::Milliseconds>& dates, std::string_view caption) {
  svg.element("line", {{"x1", svgNumber(axis.left)},
                       {"x2", svgNumber(axis.right)},
                       {"y1", svgNumber(baseline)},
                       {"y2", svgNumber(baseline)},
                       {"stroke", kAxisColour}});
  // The axis line stands even without audits, but front and back below need a date.
  if (dates.empty()) return;
  // A label is about 36 units wide; leave a gap between two.
  const std::size_t every =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(46.0 / std::max(axis.slot(), 1e-9))));
  svg.open("g", {{"class", "dates"}, {"font-size", "11"}, {"text-anchor", "middle"}, {"fill", "#444"}});
  // Slots 20 units wide give 46 / 20, rounded up to 3, so audits 0, 3, 6 and so on are labelled.
  for (std::size_t i = 0; i < dates.size(); i += every) {
    const std::string day = report::dateOf(dates[i]);
    // Drops the first five characters, "2026-", since the caption gives the years.
    svg.textElement("text", day.size() > 5 ? day.substr(5) : day,
                    {{"x", svgNumber(axis.centre(i))}, {"y", svgNumber(baseline + 15)}});
  }
  svg.close();
  std::string range = report::dateOf(dates.front());
  if (dates.size() > 1) range += " – " + report::dateOf(dates.back());
  const std::string text = std::string(caption) + ": " + range;
  svg.textElement("text", text,
                  {{"class", "axis-caption"},
                   {"x", svgNumber((axis.left + axis.right) / 2)},
                   {"y", svgNumber(baseline + 32)},
                   {"font-size", "12"},
                   {"text-anchor", "middle"},
                   {"fill", "#444"}});
}

}  // namespace tevrak::report
