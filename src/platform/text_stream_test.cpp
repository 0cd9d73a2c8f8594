// The text stream by name, in the order the decoder uses it.
#include <gtest/gtest.h>

#include "automation/activation.h"
#include "automation/dispatch_client.h"
#include "automation/result_budget.h"

namespace tevrak::platform {
namespace {

using automation::AutomationError;
using automation::callMethod;
using automation::putProperty;
using automation::Ref;
using automation::Variant;

// Returns an open text stream at position 0 that holds the bytes, with its charset still the
// default. The order matters: Write needs Type 1 and leaves the position at the end, and Type can
// change to 2 only after Position is back at 0.
Ref<automation::IDispatch> streamHolding(const automation::ByteArray& bytes) {
  Ref<automation::IDispatch> stream = automation::createObject("adodb.stream");
  putProperty(stream, "Type", Variant::int16(1));
  putProperty(stream, "Mode", Variant::int16(3));
  callMethod(stream, "open");
  callMethod(stream, "Write", Variant(bytes));
  putProperty(stream, "Position", Variant::int16(0));
  putProperty(stream, "Type", Variant::int16(2));
  return stream;
}

// The first three rows spell one charset in different ways and expect the same two characters from
// the same four bytes. The rows that begin with a byte order mark expect it to be missing from the
// text, and a lone lead byte must give one U+FFFD.
TEST(TextStreamTest, DecodesTheWholeBodyInTheNamedCharset) {
  struct Case {
    automation::ByteArray bytes;
    const char* charset;
    const char* text;
  };
  const Case cases[] = {
      {{0xD6, 0xD0, 0xCE, 0xC4}, "gb2312", "中文"},
      {{0xD6, 0xD0, 0xCE, 0xC4}, "\"GBK\"", "中文"},
      {{0xD6, 0xD0, 0xCE, 0xC4}, "gb2312; x", "中文"},
      {{0xEF, 0xBB, 0xBF, 'o', 'k'}, "utf-8", "ok"},
      {{0xFF, 0xFE, 'h', 0}, "Unicode", "h"},
      {{}, "utf-8", ""},
      {{0xD6}, "gbk", "\xEF\xBF\xBD"},  // cut off in the middle of a character
  };
  for (const Case& c : cases) {
    Ref<automation::IDispatch> stream = streamHolding(c.bytes);
    putProperty(stream, "Charset", c.charset);
    EXPECT_EQ(callMethod(stream, "ReadText").asString(), c.text) << c.charset;
    callMethod(stream, "Close");
  }
}

// The budget of 2,500 bytes admits two chunks, 2,000 bytes in all, and refuses the third, which
// would make 3,000.
TEST(TextStreamTest, ItsBytesAndTextKeepToTheCallersBudgetForResults) {
  const automation::ByteArray chunk(1000, 'a');
  automation::ResultBudgetScope budget([] { return std::size_t{2500}; });
  Ref<automation::IDispatch> stream = automation::createObject("adodb.stream");
  putProperty(stream, "Type", Variant::int16(1));
  callMethod(stream, "Open");
  callMethod(stream, "Write", Variant(chunk));
  callMethod(stream, "Write", Variant(chunk));
  try {
    callMethod(stream, "Write", Variant(chunk));
    FAIL() << "a third kilobyte is over the budget";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kOutOfMemory);
    EXPECT_NE(error.description().find("the bytes of the stream"), std::string::npos) << error.description();
  }
  putProperty(stream, "Position", Variant::int16(0));
  putProperty(stream, "Type", Variant::int16(2));
  putProperty(stream, "Charset", "utf-8");
  // A size of 2,000 also shows that the refused write left nothing behind. This read ends at the
  // last byte, so without another rewind the next one would have nothing to decode and would not
  // throw.
  EXPECT_EQ(callMethod(stream, "ReadText").asString().size(), 2000u);
  // In UTF-16 the same bytes are 1,000 characters of three bytes each.
  putProperty(stream, "Position", Variant::int16(0));
  putProperty(stream, "Charset", "Unicode");
  EXPECT_THROW(callMethod(stream, "ReadText"), AutomationError);
}

TEST(TextStreamTest, UnknownCharsetFailsAndNamesIt) {
  Ref<automation::IDispatch> stream = streamHolding({'a'});
  try {
    putProperty(stream, "Charset", "klingon-8");
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kStreamArguments);
    EXPECT_NE(error.description().find("klingon-8"), std::string::npos);
  }
}

TEST(TextStreamTest, WrongOrderFails) {
  Ref<automation::IDispatch> stream = automation::createObject("ADODB.Stream");
  // A new stream is already of Type 1, so only its being closed can make this fail.
  EXPECT_THROW(callMethod(stream, "Write", Variant(automation::ByteArray{'a'})), AutomationError);  // not open
  callMethod(stream, "Open");
  putProperty(stream, "Type", Variant::int16(2));
  EXPECT_THROW(callMethod(stream, "Write", Variant(automation::ByteArray{'a'})), AutomationError);  // text type
  putProperty(stream, "Type", Variant::int16(1));
  EXPECT_THROW(callMethod(stream, "Write", Variant("text")), AutomationError);  // not bytes
  // This write leaves the position at 2 with 2 bytes held, which is why the change of Type and
  // Position 3 must both fail.
  callMethod(stream, "Write", Variant(automation::ByteArray{'a', 'b'}));
  EXPECT_THROW(putProperty(stream, "Type", Variant::int16(2)), AutomationError);  // not at position 0
  EXPECT_THROW(putProperty(stream, "Position", Variant::int16(3)), AutomationError);
}

}  // namespace
}  // namespace tevrak::platform
