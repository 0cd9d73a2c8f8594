#include "report/terminal_table.h"

#include <gtest/gtest.h>

#include "report/display_width.h"

namespace tevrak::report {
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

TEST(TerminalTableTest, CellsAreMadeSafeAndPadded) {
  TerminalTable table({{"A"}, {"B"}});
  table.addRow({"山水旅游网", "x\x1b[31my"});
  table.addRow({"only one cell"});
  table.addRow({"a", "b", "dropped"});
  EXPECT_EQ(table.render(Colour::Off),
            "A              B\n"
            "-------------------------\n"
            "山水旅游网     x\\x1b[31my\n"
            "only one cell\n"
            "a              b\n");
}

// A width to fit: first the note goes under its row, then the columns that
// shrink first are cut, then columns are left out, then the others shrink.
TEST(TerminalTableTest, ATableFitsTheWidthItIsGiven) {
  const auto table = [] {
    TerminalTable result({{"#", Align::Right},
                          {"Verdict", Align::Left, 7, false, 0, 2},
                          {"Partner", Align::Left, 8},
                          {"Time", Align::Right, 0, false, 1},
                          {"Note", Align::Left, 0, true}});
    result.addRow({"1", "no link back", "www.shanshui.example", "20 ms", "the page says 山水"});
    result.addRow({"2", "ok", "a.example", "1.50 s", ""});
    return result;
  }();
  const std::string whole = table.render(Colour::Off);
  EXPECT_NE(whole.find("1  no link back  www.shanshui.example   20 ms  the page says 山水\n"), std::string::npos);
  EXPECT_EQ(table.render(Colour::Off, 200), whole);

  EXPECT_EQ(table.render(Colour::Off, 50),
            "#  Verdict       Partner                 Time\n"
            "---------------------------------------------\n"
            "1  no link back  www.shanshui.example   20 ms\n"
            "     the page says 山水\n"
            "2  ok            a.example             1.50 s\n");
  EXPECT_EQ(table.render(Colour::Off, 34),
            "#  Verdict       Partner      Time\n"
            "----------------------------------\n"
            "1  no link back  www.shan…   20 ms\n"
            "     the page says 山水\n"
            "2  ok            a.example  1.50 s\n");
  EXPECT_EQ(table.render(Colour::Off, 20),
            "#  Verdict  Partner\n"
            "--------------------\n"
            "1  no lin…  www.sha…\n"
            "     the page says …\n"
            "2  ok       a.examp…\n");
  for (std::size_t width : {80u, 50u, 34u, 28u, 20u, 12u}) {
    const std::string text = table.render(Colour::Off, width);
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      EXPECT_LE(displayWidth(text.substr(start, end - start)), width) << text;
      start = end + 1;
    }
  }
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

// Anchor texts with emoji, an emoji with a skin-tone modifier, Thai vowel
// marks and a decomposed accent: each character counts once, at the width a
// terminal draws it, so the next column still starts in the same place.
TEST(TerminalTableTest, EmojiAndCombiningMarksStayAligned) {
  TerminalTable table({{"Anchor"}, {"N", Align::Right}});
  table.addRow({"\U0001F680 火箭", "1"});                             // rocket
  table.addRow({"\u2705 ok", "2"});                                   // check mark
  table.addRow({"สวัสดี", "3"});                                        // four columns: two vowel marks
  table.addRow({"e\u0301te\u0301", "4"});                             // été with combining accents
  table.addRow({"\U0001F44D\U0001F3FD 好", "5"});                     // thumbs up, medium skin tone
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

}  // namespace
}  // namespace tevrak::report
