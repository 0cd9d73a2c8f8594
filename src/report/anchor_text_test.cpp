#include "report/anchor_text.h"

#include <gtest/gtest.h>

namespace tevrak::report {
namespace {

TEST(AnchorTextTest, CharacterReferencesAreDecodedAndControlsDropped) {
  const std::pair<std::string, std::string> cases[] = {
      {"武术网 &lt;b&gt;武林&lt;/b&gt;", "武术网 <b>武林</b>"},
      {"Tom &amp; Jerry&nbsp;&hellip;", "Tom & Jerry\u00A0\u2026"},
      {"&#33590;&#x56ED;", "茶园"},
      {"&#27;]0;owned&#7;&#x9b;", "]0;owned"},  // controls, by reference, give nothing
      {"a\tb\r\nc&#10;d", "a b  c d"},          // line breaks and tabs become spaces
      {"&#xD800;&#1114112;x", "x"},             // no surrogate, nothing beyond U+10FFFF
      {"&unknown; &amp &#xZZ; &", "&unknown; &amp &#xZZ; &"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(decodedText(text), shown) << text;
}

}  // namespace
}  // namespace tevrak::report
