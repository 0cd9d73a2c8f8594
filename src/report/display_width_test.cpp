#include "report/display_width.h"

#include <gtest/gtest.h>

namespace tevrak::report {
namespace {

TEST(DisplayWidthTest, ColumnsOfText) {
  const auto check = [](std::string_view text, std::size_t expected) {
    EXPECT_EQ(displayWidth(text), expected) << text;
  };
  check("", 0);
  check("abc", 3);
  check("茶园网", 6);
  check("友情链接 ok", 11);
  check("\xEF\xBD\x81", 2);                                // full-width a
  check("\xE3\x80\x80", 2);                                // ideographic space
  check("e\xCC\x81", 1);                                   // e and a combining acute accent
  check("\xF0\x9F\x8D\xB5", 2);                            // teacup emoji
  check("\xF0\xA0\xAE\xB7", 2);                            // an ideograph beyond the basic plane
  check("\xED\x95\x9C", 2);                                // hangul
  check("a\tb", 2);                                        // controls take no column
  check("\U0001F680", 2);                                  // rocket
  check("\u2705", 2);                                      // check mark
  check("\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", 4);        // Thai with two vowel marks
  check("\U0001F44D\U0001F3FD", 2);                        // an emoji and its skin-tone modifier
  check("\U0001F468\u200D\U0001F469\u200D\U0001F467", 2);  // joined by zero-width joiners
  check("\u1100\u1161", 2);                                // hangul jamo that compose one syllable
}

TEST(DisplayWidthTest, BrokenUtf8CountsOneColumnPerByte) {
  EXPECT_EQ(displayWidth("\xFF"), 1u);
  EXPECT_EQ(displayWidth("\xE8\x8C"), 2u);      // a sequence cut short
  EXPECT_EQ(displayWidth("\xC0\xAF"), 2u);      // an overlong form
  EXPECT_EQ(displayWidth("\xED\xA0\x80"), 3u);  // a surrogate
}

TEST(DisplayWidthTest, TruncateNeverSplitsACharacter) {
  const auto check = [](std::string_view text, std::size_t width, std::string_view expected) {
    EXPECT_EQ(truncateToWidth(text, width), expected) << text << " to " << width;
  };
  check("abcdef", 6, "abcdef");
  check("abcdef", 4, "abc…");
  check("茶园网站", 8, "茶园网站");
  check("茶园网站", 5, "茶园…");
  check("茶园网站", 4, "茶…");  // the second ideograph would need column 4 and 5
  check("茶园网站", 1, "…");
  check("茶园网站", 0, "");
  // A modifier or a combining mark stays with its base.
  check("\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD", 3, "\U0001F44D\U0001F3FD…");
  check("e\u0301e\u0301e\u0301", 2, "e\u0301…");
}

TEST(DisplayWidthTest, TerminalSafeText) {
  const auto check = [](std::string_view text, std::string_view expected) { EXPECT_EQ(terminalSafe(text), expected); };
  check("  茶园网\r\n\t 首页  ", "茶园网 首页");
  check("\x1b[2J\x1b]0;title\x07red", "\\x1b[2J\\x1b]0;title\\x07red");  // no escape character survives
  check(
      "a\xFF"
      "b",
      "a\\xffb");
  // A right-to-left override would reorder the rest of the row on screen.
  check(
      "abc\xE2\x80\xAE"
      "def",
      "abc\\u202edef");
  check(
      "\xC2\x9B"
      "2J",
      "\\u009b2J");
  check("", "");
}

}  // namespace
}  // namespace tevrak::report
