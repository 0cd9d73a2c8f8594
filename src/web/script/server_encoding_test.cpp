/*
 * Compares exact strings for the encoders and the decoder, including input that is already
 * encoded, multi-byte or malformed.
 */
#include "web/script/server_encoding.h"

#include <gtest/gtest.h>

namespace tevrak::web::script {
namespace {

TEST(ServerEncoding, HtmlEncodeLeavesNoMarkup) {
  EXPECT_EQ(htmlEncode("<a href=\"x\" title='y'>&amp;</a>"),
            "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
  EXPECT_EQ(htmlEncode("茶园网"), "茶园网");
}

TEST(ServerEncoding, UrlEncodeAndDecodeAreInverse) {
  const char* texts[] = {"", "a b&c=d", "茶园网/?#%+", "chayuan.example"};
  for (const char* text : texts) EXPECT_EQ(urlDecode(urlEncode(text)), text);
  EXPECT_EQ(urlEncode("a b&c"), "a+b%26c");
}

TEST(ServerEncoding, UrlDecodeKeepsMalformedEscapesAndRepairsBytes) {
  EXPECT_EQ(urlDecode("100%"), "100%");
  // "%zz" has no hex digits and "%4" lacks one, so both stay; "%FF" is a well-formed escape but no
  // valid UTF-8, and becomes U+FFFD.
  EXPECT_EQ(urlDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(urlDecode("%41%42"), "AB");
  EXPECT_EQ(urlDecode("%FF"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tevrak::web::script
