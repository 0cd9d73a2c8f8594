#include "platform/response_text_decoding.h"

#include <gtest/gtest.h>

#include "testdata/test_bytes.h"

namespace tevrak::platform {
namespace {

using testing::fromHex;

TEST(ResponseTextDecodingTest, Utf16NeedsAByteOrderMarkAndEverythingElseIsUtf8) {
  const struct {
    const char* body;  // hex
    const char* contentType;
    std::string_view text;
  } cases[] = {
      {"fffe3c0061003e00", "text/html", "<a>"},
      {"feff003c0061003e", "text/html; charset=utf-8", "<a>"},
      {"fffe3dd800de", "", "\U0001F600"},
      {"efbbbf3c613ee4bda0", "text/html; charset=gbk", "<a>\u4F60"},
      {"3c613ec4e3", "text/html; charset=gbk", "<a>\uFFFD\uFFFD"},  // GBK bytes are not UTF-8
      {"3c613ee9", "text/html; charset=iso-8859-1", "<a>\uFFFD"},
      {"3c613e", "", "<a>"},
      {"3c613ec0af", "application/json; charset=\"utf8\"", "<a>\uFFFD\uFFFD"},
      {"3c00610000", "text/plain; charset=utf-16le", std::string_view("<\0a\0\0", 5)},
      {"fe", "text/html", "\uFFFD"},
      {"", "text/html", ""},
  };
  for (const auto& c : cases) {
    const auto body = fromHex(c.body);
    const std::string text = decodeResponseText(body, c.contentType);
    EXPECT_EQ(text, c.text) << c.body << " / " << c.contentType;
    // The request object shares the body's bytes as text exactly when the
    // decoding would give them back unchanged.
    EXPECT_EQ(decodesToItself(body), text == std::string(body.begin(), body.end())) << c.body;
  }
}

}  // namespace
}  // namespace tevrak::platform
