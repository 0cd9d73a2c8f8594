/*
 * Holds the look of each stack and turns it into SVG patterns. kStyles is indexed by the stack
 * number that history::stackName also takes, so its rows must keep the order of the stacks.
 * stackPatternDefs writes a pattern for each stack, with its marks from marksOf and its id from
 * stackPatternId; a chart that refers to a pattern has to use the same prefix.
 */
#include "report/chart_style.h"

#include "history/audit_series.h"

namespace tevrak::report {

namespace {

// In the order of the stacks: the verdicts worst first, then not checked.
constexpr StackStyle kStyles[] = {
    {"#b3261e", "#ffffff", "cross"},      // failed
    {"#c77700", "#5a3600", "hatch"},      // no link back
    {"#f0c070", "#5a3600", "waves"},      // text only
    {"#e0a030", "#5a3600", "dots"},       // script only
    {"#d9b44a", "#5a3600", "rows"},       // nofollow
    {"#9a6700", "#ffffff", "columns"},    // link farm
    {"#efd27a", "#5a3600", "backhatch"},  // stale snapshot
    {"#f6e7b4", "#5a3600", "grid"},       // search refused
    {"#3f7f4f", "#ffffff", "solid"},      // ok
    {"#c8c8c8", "#333333", "sparse"},     // not checked
};
// Stops the build when the number of stacks and rows differ; a change in their order goes
// unnoticed here.
static_assert(std::size(kStyles) == history::kSeriesStacks);

// The pattern's marks on an 8 by 8 tile, in the ink's colour.
std::string marksOf(const StackStyle& style) {
  const std::string ink = style.ink;
  // Begins with the quotation mark that closes the attribute before it, so the path literals below
  // leave their last attribute open.
  const std::string line = "\" stroke=\"" + ink + "\" stroke-width=\"1.5\"/>";
  const std::string name = style.name;
  if (name == "cross") return "<path d=\"M0,0 L8,8 M8,0 L0,8" + line;
  // The short strokes at two corners fill in the thickness that the diagonals of neighbouring
  // tiles would lose at the tile's edge.
  if (name == "hatch") return "<path d=\"M-2,2 L2,-2 M0,8 L8,0 M6,10 L10,6" + line;
  if (name == "backhatch") return "<path d=\"M-2,6 L2,10 M0,0 L8,8 M6,-2 L10,2" + line;
  if (name == "rows") return "<path d=\"M0,2 L8,2 M0,6 L8,6" + line;
  if (name == "columns") return "<path d=\"M2,0 L2,8 M6,0 L6,8" + line;
  if (name == "grid") return "<path d=\"M0,4 L8,4 M4,0 L4,8\" stroke=\"" + ink + "\" stroke-width=\"0.8\"/>";
  // Here the open attribute is fill, which line closes. Without "none" the curves would be filled
  // with SVG's default black.
  if (name == "waves") return "<path d=\"M0,3 Q2,0 4,3 T8,3 M0,7 Q2,4 4,7 T8,7\" fill=\"none" + line;
  if (name == "dots")
    return "<circle cx=\"2\" cy=\"2\" r=\"1.2\" fill=\"" + ink + "\"/><circle cx=\"6\" cy=\"6\" r=\"1.2\" fill=\"" +
           ink + "\"/>";
  if (name == "sparse") return "<circle cx=\"4\" cy=\"4\" r=\"0.9\" fill=\"" + ink + "\"/>";
  // "solid" ends up here and shows its plain fill, as would a name without a branch above.
  return "";
}

}  // namespace

const StackStyle& stackStyle(std::size_t stack) {
  // A number past the end gets the last row, the style for not checked.
  return kStyles[stack < std::size(kStyles) ? stack : std::size(kStyles) - 1];
}

std::string stackPatternId(const std::string& prefix, std::size_t stack) {
  return prefix + "-" + history::stackName(stack);
}

std::string stackPatternDefs(const std::string& prefix) {
  std::string defs = "<defs>";
  for (std::size_t stack = 0; stack < history::kSeriesStacks; ++stack) {
    const StackStyle& style = stackStyle(stack);
    // The filled rectangle comes before the marks because SVG paints in document order.
    defs += "<pattern id=\"" + stackPatternId(prefix, stack) +
            "\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\"><rect width=\"8\" height=\"8\" fill=\"" +
            style.fill + "\"/>" + marksOf(style) + "</pattern>";
  }
  return defs + "</defs>";
}

}  // namespace tevrak::report
