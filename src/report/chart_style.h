// How the charts draw each stack of a site's bars (a verdict, or the
// partners not checked): the report's colours (red for failed, amber for
// what needs attention) and, for readers who do not tell colours apart, a
// pattern of its own, besides the counts written on the bars.
#pragma once

#include <cstddef>
#include <string>

namespace tevrak::report {

struct StackStyle {
  const char* fill;  // the colour beneath the pattern
  const char* ink;   // the pattern's lines, and a label's colour on the fill
  const char* name;  // of the pattern: "solid", "hatch", "dots", ...
};

// For stack i of history::stackName.
const StackStyle& stackStyle(std::size_t stack);

// The id of stack i's pattern in a document whose charts use prefix.
std::string stackPatternId(const std::string& prefix, std::size_t stack);

// A <defs> element with each stack's pattern.
std::string stackPatternDefs(const std::string& prefix);

// The colour of a failed partner's mark and of the followed links' line.
inline constexpr const char* kFailedColour = "#b3261e";
inline constexpr const char* kLineColour = "#1f4e79";
inline constexpr const char* kAxisColour = "#666";
inline constexpr const char* kGridColour = "#e3e3e3";

}  // namespace tevrak::report
