#include "audit/report/terminal_table.h"

#include <gtest/gtest.h>

namespace tevrak::audit::report {
namespace {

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

// Anchor texts with emoji, an emoji with a skin-tone modifier, Thai vowel
// marks and a decomposed accent: each character counts once, at the width a
// terminal draws it, so the next column still starts in the same place.
TEST(TerminalTableTest, EmojiAndCombiningMarksStayAligned) {
  TerminalTable table({{"Anchor"}, {"N", Align::Right}});
  table.addRow({"\U0001F680 火箭", "1"});           // rocket
  table.addRow({"\u2705 ok", "2"});                 // check mark
  table.addRow({"สวัสดี", "3"});                     // four columns: two vowel marks
  table.addRow({"e\u0301te\u0301", "4"});            // été with combining accents
  table.addRow({"\U0001F44D\U0001F3FD 好", "5"});     // thumbs up, medium skin tone
  table.addRow({"\U0001F468\u200D\U0001F469\u200D\U0001F467", "6"});  // a family, joined
  const std::string rendered = table.render(Colour::Off);
  EXPECT_EQ(rendered,
            "Anchor   N\n"
            "----------\n"
            "\U0001F680 火箭  1\n"
            "\u2705 ok    2\n"
            "สวัสดี     3\n"
            "e\u0301te\u0301      4\n"
            "\U0001F44D\U0001F3FD 好    5\n"
            "\U0001F468\u200D\U0001F469\u200D\U0001F467       6\n");
}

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
}  // namespace tevrak::audit::report
