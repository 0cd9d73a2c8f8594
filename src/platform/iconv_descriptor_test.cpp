#include "platform/iconv_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "iconv_stream.h"
#include "testdata/test_bytes.h"

namespace tevrak::platform {
namespace {

using Stop = IconvDescriptor::Stop;
using testing::fromHex;

struct Conversion {
  Stop stop;
  std::size_t inputLeft;
  std::string output;
};

Conversion convert(IconvDescriptor& descriptor, const std::vector<std::uint8_t>& bytes, std::size_t room) {
  std::vector<char> buffer(room);
  std::span<const std::uint8_t> input(bytes);
  std::span<char> output(buffer);
  const Stop stop = descriptor.convert(input, output);
  return {stop, input.size(), std::string(buffer.data(), buffer.size() - output.size())};
}

TEST(IconvDescriptorTest, ReportsEachOfTheThreeStopsWhereItHappened) {
  IconvDescriptor shiftJis("UTF-8", "CP932");

  const Conversion complete = convert(shiftJis, fromHex("41829f"), 16);
  EXPECT_EQ(complete.stop, Stop::Complete);
  EXPECT_EQ(complete.output, "A\u3041");

  // EILSEQ: stops in front of the bad byte, after what it did convert.
  const Conversion invalid = convert(shiftJis, fromHex("41a0829f"), 16);
  EXPECT_EQ(invalid.stop, Stop::InvalidSequence);
  EXPECT_EQ(invalid.inputLeft, 3u);
  EXPECT_EQ(invalid.output, "A");

  // EINVAL: a lead byte at the end waits for more input.
  const Conversion incomplete = convert(shiftJis, fromHex("4182"), 16);
  EXPECT_EQ(incomplete.stop, Stop::IncompleteInput);
  EXPECT_EQ(incomplete.inputLeft, 1u);
  EXPECT_EQ(incomplete.output, "A");

  // E2BIG: the three bytes of U+3041 do not fit in two.
  const Conversion full = convert(shiftJis, fromHex("41829f"), 2);
  EXPECT_EQ(full.stop, Stop::OutputFull);
  EXPECT_EQ(full.inputLeft, 2u);
  EXPECT_EQ(full.output, "A");
}

TEST(IconvDescriptorTest, OpeningAnUnknownCharsetNamesTheCallAndTheReason) {
  try {
    IconvDescriptor descriptor("UTF-8", "NO-SUCH-CHARSET");
    FAIL() << "opened a charset that does not exist";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.description(), "iconv_open(UTF-8, NO-SUCH-CHARSET): Invalid argument");
  }
}

internal::Recovery recoverOneByte(std::span<const std::uint8_t>) noexcept { return {1, U'\uFFFD'}; }
internal::Recovery recoverTwoBytesAsX(std::span<const std::uint8_t>) noexcept { return {2, U'X'}; }

std::string convertStream(const char* charset, const std::vector<std::uint8_t>& bytes, internal::RecoveryRule rule,
                          std::size_t initialRoom) {
  IconvDescriptor descriptor("UTF-8", charset);
  internal::Utf8Output output;
  internal::convertWithIconv(descriptor, bytes, rule, initialRoom, output);
  return output.take();
}

TEST(IconvStreamTest, InvalidSequenceGoesToTheRecoveryRuleAndConversionResumes) {
  EXPECT_EQ(convertStream("CP932", fromHex("a0829fa041"), recoverOneByte, 64), "\uFFFD\u3041\uFFFDA");
  // The rule decides how much the bad sequence covers.
  EXPECT_EQ(convertStream("CP932", fromHex("a0a041"), recoverTwoBytesAsX, 64), "XA");
  EXPECT_EQ(convertStream("CP932", fromHex("a0"), recoverTwoBytesAsX, 64), "X");
}

TEST(IconvStreamTest, IncompleteSequenceAtTheEndIsOneReplacement) {
  EXPECT_EQ(convertStream("CP932", fromHex("4182"), recoverOneByte, 64), "A\uFFFD");
  EXPECT_EQ(convertStream("UTF-16LE", fromHex("410000d841"), recoverOneByte, 64), "A\uFFFD");
}

TEST(IconvStreamTest, FullOutputGrowsAndConversionContinues) {
  std::vector<std::uint8_t> bytes;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    bytes.insert(bytes.end(), {0x82, 0x9F, 0x41, 0xA0});
    expected += "\u3041A\uFFFD";
  }
  // One byte of room to start with: the buffer must grow many times over,
  // and nothing may be lost or written twice at any of the seams.
  EXPECT_EQ(convertStream("CP932", bytes, recoverOneByte, 1), expected);
}

}  // namespace
}  // namespace tevrak::platform
