// SvgWriter: builds one SVG document as text, for the charts that the
// reports and the server's pages draw inline (no script, no fetch, so they
// show in a saved page and in a mail client). Every attribute value and
// every text goes through escapeSvg, whatever its source: host names come
// from the web.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevrak::report {

// Text fit for SVG content and attribute values: &, <, >, " and ' as
// character references, and the control characters that XML forbids (and
// bytes that are not UTF-8) as U+FFFD, so the document stays well formed.
std::string escapeSvg(std::string_view text);

// A number as SVG coordinates want it: at most two decimals, no exponent.
std::string svgNumber(double value);

using SvgAttributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;
// For attributes whose count is known only when drawing.
using SvgAttributeList = std::vector<std::pair<std::string, std::string>>;

class SvgWriter {
 public:
  // Opens the <svg> element with its viewBox, scaled to its container's
  // width; title is what a screen reader says of the whole chart.
  SvgWriter(double width, double height, std::string_view title, SvgAttributes attributes = {});

  // <name attributes> ... close(): elements nest.
  SvgWriter& open(std::string_view name, SvgAttributes attributes = {});
  SvgWriter& open(std::string_view name, const SvgAttributeList& attributes);
  SvgWriter& close();
  // <name attributes />
  SvgWriter& element(std::string_view name, SvgAttributes attributes = {});
  // <name attributes>text</name>
  SvgWriter& textElement(std::string_view name, std::string_view text, SvgAttributes attributes = {});
  // Markup of the writer's own making (a <defs> block), never web text.
  SvgWriter& raw(std::string_view markup);

  // Closes what is open and returns the document.
  std::string finish();

 private:
  template <typename Attributes>
  void start(std::string_view name, const Attributes& attributes);

  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace tevrak::report
