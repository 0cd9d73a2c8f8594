/*
 * Wraps a finished SVG in the frame that kChartStyle lets scroll sideways; svg goes in as markup,
 * while the id is escaped, and left out when empty.
 */
#include "report/chart_html.h"

#include "automation/html_escape.h"

namespace tevrak::report {

using automation::escapeHtml;

const char* const kChartStyle = R"css(
.chart-frame { overflow-x: auto; max-width: 100%; margin: 1em 0; }
.chart-frame svg { display: block; min-width: 520px; max-width: 900px; height: auto; }
)css";

std::string chartFigureHtml(const std::string& svg, const std::string& id) {
  std::string html = "<div class=\"chart-frame\"";
  if (!id.empty()) html += " id=\"" + escapeHtml(id) + "\"";
  return html + ">" + svg + "</div>\n";
}

}  // namespace tevrak::report
