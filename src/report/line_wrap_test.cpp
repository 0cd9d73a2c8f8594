#include "report/line_wrap.h"

#include <gtest/gtest.h>

#include "report/display_width.h"

namespace tevrak::report {
namespace {

// Each case: the text, the indent, the width, and the lines it must give.
TEST(LineWrapTest, BreaksAtSpacesAndBetweenChineseCharactersButNotBeforeAClosingMark) {
  struct Case {
    const char* text;
    const char* indent;
    std::size_t width;
    const char* lines;
  };
  const Case cases[] = {
      {"short enough", "", 40, "short enough\n"},
      {"one two three four five six", "  ", 14, "  one two\n  three four\n  five six\n"},
      // Chinese breaks between any two characters (a line that is cut keeps a
      // column for the mark that the cut would take).
      {"我方漏链请把旧友网放回首页", "", 12, "我方漏链请\n把旧友网放\n回首页\n"},
      // Never before a closing mark: the line gives up a character to it.
      {"请把旧友网：放回首页", "", 12, "请把旧友\n网：放回首页\n"},
      {"请把旧友网，放回首页", "", 12, "请把旧友\n网，放回首页\n"},
      // Never after an opening mark.
      {"请把旧友《网》放回", "", 12, "请把旧友\n《网》放回\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string wrapped = wrapToWidth(c.text, c.indent, c.width);
    EXPECT_EQ(wrapped, c.lines);
    for (std::size_t at = 0, end; (end = wrapped.find('\n', at)) != std::string::npos; at = end + 1) {
      EXPECT_LE(displayWidth(std::string_view(wrapped).substr(at, end - at)), c.width);
    }
  }
  EXPECT_EQ(wrapToWidth("no width, one line", "", std::nullopt), "no width, one line\n");
}

}  // namespace
}  // namespace tevrak::report
