/*
 * Compares escaped text, formatted numbers and one whole document with exact expected strings.
 */
#include "report/svg_writer.h"

#include <gtest/gtest.h>

namespace tevrak::report {
namespace {

TEST(SvgEscapeTest, LeavesNoMarkupAndNoCharacterThatXmlForbids) {
  // The text with a zero byte is given its length of 9, as a plain literal would end at that byte.
  // Its expected value is split in two, because the b of bell would otherwise be read as part of
  // the hex escape.
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"guqin.example", "guqin.example"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a\" onload=\"x' &amp;", "a&quot; onload=&quot;x&#39; &amp;amp;"},
      {"茶园 ▁▇", "茶园 ▁▇"},
      {"tab\tline\n", "tab\tline\n"},
      {std::string("nul\0bell\x07", 9),
       "nul\xEF\xBF\xBD"
       "bell\xEF\xBF\xBD"},
      {"\x7F", "\xEF\xBF\xBD"},
      {"\xC3(", "\xEF\xBF\xBD("},                                // a broken sequence
      {"\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFF
  };
  // The input is printed on a mismatch, to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(escapeSvg(c.text), c.escaped) << c.text;
}

TEST(SvgNumberTest, WritesAtMostTwoDecimals) {
  EXPECT_EQ(svgNumber(0), "0");
  EXPECT_EQ(svgNumber(12.5), "12.5");
  EXPECT_EQ(svgNumber(1.0 / 3), "0.33");
  // Rounds to negative zero, which must lose its sign.
  EXPECT_EQ(svgNumber(-0.001), "0");
  EXPECT_EQ(svgNumber(640), "640");
  // The product overflows to infinity.
  EXPECT_EQ(svgNumber(1e300 * 1e300), "0");
}

TEST(SvgWriterTest, EscapesEveryAttributeAndTextAndClosesWhatIsOpen) {
  SvgWriter svg(100, 50, "the <chart>", {{"data-domain", "a\"b"}});
  // The group is never closed here, so finish has to add its end before that of the root.
  svg.open("g", {{"class", "bar"}, {"data-host", "<x>"}});
  svg.textElement("text", "1 & 2", {{"x", "3"}});
  svg.element("rect", {{"title", "'q'"}});
  const std::string document = svg.finish();
  EXPECT_EQ(document,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\" width=\"100%\" role=\"img\" "
            "data-domain=\"a&quot;b\"><title>the &lt;chart&gt;</title><g class=\"bar\" data-host=\"&lt;x&gt;\">"
            "<text x=\"3\">1 &amp; 2</text><rect title=\"&#39;q&#39;\"/></g></svg>");
}

}  // namespace
}  // namespace tevrak::report
