#include "page_template.h"

#include <gtest/gtest.h>

namespace tevrak::web::script {
namespace {

TEST(PageTemplate, TurnsTextCodeAndExpressionsIntoScript) {
  struct Case {
    const char* page;
    const char* script;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "__tevrakWrite(\"plain\");"},
      {"a<% x = 1 %>b", "__tevrakWrite(\"a\"); x = 1 \n__tevrakWrite(\"b\");"},
      {"<%= x %>", "__tevrakWrite(( x \n));"},
      // A trailing comment in a block or an expression ends at our newline.
      {"<% x = 1 // one %>y", " x = 1 // one \n__tevrakWrite(\"y\");"},
      {"<%@ Language=JavaScript %>z", "__tevrakWrite(\"z\");"},
      {"q\"\\\r\t", "__tevrakWrite(\"q\\\"\\\\\\r\\x09\");"},
      {"\xE2\x80\xA8", "__tevrakWrite(\"\\u2028\");"},
      // Left open: the rest is code, and the compiler reports it.
      {"<% if (", " if (\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(compilePageTemplate(c.page).script, c.script) << c.page;
}

TEST(PageTemplate, MapsEveryScriptLineBackToThePage) {
  // Page lines: 1 "<%@ x %>", 2 "<p>", 3 "<% var a = 1;", 4 "var b = 2; %>", 5 "<%= a", 6 "%>",
  // 7 "end", 8 "<% last %>". A text's write stands on the line where the text begins.
  const PageTemplate page =
      compilePageTemplate("<%@ x %>\n<p>\n<% var a = 1;\nvar b = 2; %>\n<%= a\n%>\nend\n<% last %>");
  auto lineOf = [&](std::string_view needle) {
    std::size_t at = page.script.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) line += page.script[i] == '\n';
    return page.pageLine(line);
  };
  EXPECT_EQ(lineOf("<p>"), 1);
  EXPECT_EQ(lineOf("var a"), 3);
  EXPECT_EQ(lineOf("var b"), 4);
  EXPECT_EQ(lineOf("(( a"), 5);
  EXPECT_EQ(lineOf("end"), 6);
  EXPECT_EQ(lineOf("last"), 8);
  EXPECT_EQ(page.pageLine(0), 0);
  EXPECT_EQ(page.pageLine(1000), 8);
}

}  // namespace
}  // namespace tevrak::web::script
