/*
 * Compares rendered tables with exact text to fix column widths, cutting, escaping and row
 * colours.
 */
#include "tools/terminal_table.h"

#include <gtest/gtest.h>

namespace tevrak::tools {
namespace {

// Three Chinese characters fill six columns, so the rule is 6 + 2 for the gap + 2 for "22", ten
// dashes.
TEST(TerminalTableTest, ChineseTextTakesTwoColumnsPerCharacter) {
  TerminalTable table({{"Name"}, {"N", Align::Right}});
  table.addRow({"茶园网", "1"});
  table.addRow({"ab", "22"});
  EXPECT_EQ(table.render(Colour::Off),
            "Name     N\n"
            "----------\n"
            "茶园网   1\n"
            "ab      22\n");
}

// The limit of 5 leaves two wide characters and the ellipsis. The escape byte appears as four
// visible characters, making column B ten wide. A missing cell leaves no trailing spaces, and a
// surplus cell is dropped.
TEST(TerminalTableTest, CellsAreCutMadeSafeAndPadded) {
  TerminalTable table({{"A", Align::Left, 5}, {"B"}});
  table.addRow({"山水旅游网", "x\x1b[31my"});
  table.addRow({"only one cell"});
  table.addRow({"a", "b", "dropped"});
  EXPECT_EQ(table.render(Colour::Off),
            "A      B\n"
            "-----------------\n"
            "山水…  x\\x1b[31my\n"
            "only…\n"
            "a      b\n");
}

// Failure is red (31) and warning yellow (33), with the reset placed before the newline.
TEST(TerminalTableTest, MarkedRowsAreColouredOnlyWhenAsked) {
  TerminalTable table({{"Host"}});
  table.addRow({"good.example"});
  table.addRow({"bad.example"}, RowMark::Failure);
  table.addRow({"odd.example"}, RowMark::Warning);
  const std::string plain = table.render(Colour::Off);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  const std::string coloured = table.render(Colour::On);
  EXPECT_NE(coloured.find("good.example\n"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[31mbad.example\x1b[0m\n"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[33modd.example\x1b[0m\n"), std::string::npos);
}

}  // namespace
}  // namespace tevrak::tools
