/*
 * Checks visibleText() against a table of raw inputs and their escaped forms, covering controls,
 * bidirectional marks, malformed UTF-8 and text that must pass unchanged, then checks the
 * whitespace-keeping mode once.
 */
#include "automation/visible_text.h"

#include <gtest/gtest.h>

namespace tevrak::automation {
namespace {

TEST(VisibleTextTest, ControlsAndBidirectionalOverridesBecomeVisibleEscapes) {
  // Some literals are split because a hex escape takes in every hex digit after it, so "\x01"
  // directly followed by 2312 would be read as one escape. The input with a NUL gives its length,
  // as it would otherwise end at the NUL.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain 中文 text \\ kept", "plain 中文 text \\ kept"},
      {"", ""},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"gb\x01"
       "2312",
       "gb\\x012312"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"tab\tnew\nline\r\x7f", "tab\\x09new\\x0aline\\x0d\\x7f"},
      {"\xC2\x9B"
       "31m",
       "\\u009b31m"},  // C1 control sequence introducer
      {"abc\xE2\x80\xAE"
       "fdp.exe",
       "abc\\u202efdp.exe"},  // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200e\\u200f\\u061c"},
      {"\xE2\x80\x8B zero width space stays", "\xE2\x80\x8B zero width space stays"},
      {"\xFF\xC3 cut \xE4\xB8", "\\xff\\xc3 cut \\xe4\\xb8"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a surrogate is not UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(visibleText(input), expected) << expected;
  // Keep spares only tab, carriage return and line feed; escape and vertical tab are still
  // rewritten.
  EXPECT_EQ(visibleText("a\tb\r\nc\x1b\x0b", Whitespace::Keep), "a\tb\r\nc\\x1b\\x0b");
}

}  // namespace
}  // namespace tevrak::automation
