// A chart as it stands in a page: in a frame that scrolls sideways on a
// narrow screen rather than shrink its words past reading, and the style
// that frame needs. The report, `tevrak history --html` and the server's
// pages put their charts in it.
#pragma once

#include <string>

namespace tevrak::report {

std::string chartFigureHtml(const std::string& svg, const std::string& id = "");

extern const char* const kChartStyle;

}  // namespace tevrak::report
