#include "platform/text_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testdata/test_bytes.h"

namespace tevrak::platform {
namespace {

using testing::fromHex;
using testing::isValidUtf8;
using testing::toHex;

std::string decodeHex(Encoding encoding, std::string_view hex) { return decodeText(fromHex(hex), encoding); }

constexpr std::size_t kEncodingCount = static_cast<std::size_t>(Encoding::XUserDefined) + 1;

std::vector<Encoding> allEncodings() {
  std::vector<Encoding> encodings;
  for (std::size_t i = 0; i < kEncodingCount; ++i) encodings.push_back(static_cast<Encoding>(i));
  return encodings;
}

struct Case {
  Encoding encoding;
  const char* bytes;  // hex
  const char* text;   // the expected UTF-8
};

void expectCases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(toHex(decodeHex(c.encoding, c.bytes)), toHex(std::string_view(c.text)))
        << encodingName(c.encoding) << " " << c.bytes;
  }
}

// The web's decoders where the runtime used as the differential oracle
// decodes otherwise (its East Asian decoders follow older vendor tables and
// recover from errors in their own way), and for the encodings it lacks.
TEST(TextDecoderTest, BigFiveHasHongKongExtensionsAndWindowsSymbols) {
  const Case cases[] = {
      {Encoding::Big5, "8862", "\u00CA\u0304"},  // two code points for one pair
      {Encoding::Big5, "8864", "\u00CA\u030C"},
      {Encoding::Big5, "88a3", "\u00EA\u0304"},
      {Encoding::Big5, "88a54142",
       "\u00EA\u030C"
       "AB"},
      {Encoding::Big5, "8840", "\u31C0"},
      {Encoding::Big5, "fea1", "\U0002415F"},
      {Encoding::Big5, "c6a1", "\u2460"},
      {Encoding::Big5, "9244", "\u8503"},  // a compatibility code HKSCS-2008 withdrew
      {Encoding::Big5, "a3c0a3e0", "\u2400\u2421"},
      {Encoding::Big5, "a3e1", "\u20AC"},
      {Encoding::Big5, "a145a14e", "\u2027\uFE51"},
      {Encoding::Big5, "f9fe", "\uFFED"},
      {Encoding::Big5, "a4a4a4e5", "\u4E2D\u6587"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, EastAsianErrorsSwallowOnlyNonAsciiTrailBytes) {
  const Case cases[] = {
      {Encoding::Big5, "80", "\uFFFD"},
      {Encoding::Big5, "ff", "\uFFFD"},
      {Encoding::Big5, "8140", "\uFFFD@"},  // nothing decodes below lead 0x87
      {Encoding::Big5, "81a1", "\uFFFD"},
      {Encoding::Big5, "a17f", "\uFFFD\x7F"},
      {Encoding::Big5, "a180", "\uFFFD"},
      {Encoding::Big5, "a4a4a4", "\u4E2D\uFFFD"},
      {Encoding::ShiftJis, "80", "\u0080"},
      {Encoding::ShiftJis, "1a1c7f", "\x1A\x1C\x7F"},
      {Encoding::ShiftJis, "a0fdfeff", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Encoding::ShiftJis, "81ff", "\uFFFD"},
      {Encoding::ShiftJis, "8120", "\uFFFD "},
      {Encoding::ShiftJis, "817f", "\uFFFD\x7F"},
      {Encoding::ShiftJis, "eb40", "\uFFFD@"},
      {Encoding::ShiftJis, "f040f9fc", "\uE000\uE757"},
      {Encoding::ShiftJis, "5c7e", "\\~"},
      {Encoding::EucKr, "8141c652", "\uAC02\uD7A3"},  // the unified Hangul extension
      {Encoding::EucKr, "a2e6", "\u20AC"},
      {Encoding::EucKr, "a2e8", "\uFFFD"},
      {Encoding::EucKr, "8120", "\uFFFD "},
      {Encoding::EucKr, "80ff", "\uFFFD\uFFFD"},
      {Encoding::EucKr, "b0", "\uFFFD"},
      {Encoding::EucJp, "a1c1ada1", "\uFF5E\u2460"},
      {Encoding::EucJp, "8fa2b7", "\uFF5E"},
      {Encoding::EucJp, "8fa1a1", "\uFFFD"},
      {Encoding::EucJp, "8ee0", "\uFFFD"},
      {Encoding::EucJp, "8e80", "\uFFFD"},  // a non-ASCII byte after a lead is part of the error
      {Encoding::EucJp, "a1a0", "\uFFFD"},
      {Encoding::EucJp, "a1ff41", "\uFFFDA"},
      {Encoding::EucJp, "8fa1ff", "\uFFFD"},
      {Encoding::EucJp, "a141", "\uFFFDA"},  // an ASCII one is read again
      {Encoding::EucJp, "8fa141", "\uFFFDA"},
      {Encoding::EucJp, "8fa1", "\uFFFD"},
      {Encoding::EucJp, "8fa1a141", "\uFFFDA"},
      {Encoding::EucJp, "80", "\uFFFD"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, Iso2022JpFollowsItsEscapes) {
  const Case cases[] = {
      {Encoding::Iso2022Jp, "1b24422422", "\u3042"},
      {Encoding::Iso2022Jp, "1b2849215f", "\uFF61\uFF9F"},
      {Encoding::Iso2022Jp, "1b284a5c7e", "\u00A5\u203E"},
      {Encoding::Iso2022Jp, "1b284241", "A"},
      {Encoding::Iso2022Jp, "1b28421b2842", "\uFFFD"},  // two escapes with nothing between
      {Encoding::Iso2022Jp, "1b2842411b2842", "A"},
      {Encoding::Iso2022Jp, "1b41", "\uFFFDA"},
      {Encoding::Iso2022Jp, "1b2841", "\uFFFD(A"},
      {Encoding::Iso2022Jp, "1b242841", "\uFFFD$(A"},
      {Encoding::Iso2022Jp, "1b2442241b2842", "\uFFFD"},
      {Encoding::Iso2022Jp, "1b244224220a", "\u3042\uFFFD"},  // no line breaks inside JIS X 0208
      {Encoding::Iso2022Jp, "0e0f80", "\uFFFD\uFFFD\uFFFD"},
      {Encoding::Iso2022Jp, "1b2442251b28", "\uFFFD\uFFFD\uFFFD"},
      // An escape cut off by the end: its bytes are read again as text.
      {Encoding::Iso2022Jp, "1b", "\uFFFD"},
      {Encoding::Iso2022Jp, "411b24", "A\uFFFD$"},
      {Encoding::Iso2022Jp, "1b2442467c1b28", "\u65E5\uFFFD\uFFFD"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, GbkIsDecodedAsGb18030) {
  const Case cases[] = {
      {Encoding::Gbk, "81308130", "\u0080"},
      {Encoding::Gbk, "9030813041",
       "\U00010000"
       "A"},
      {Encoding::Gbk, "e3329a35", "\U0010FFFF"},
      {Encoding::Gbk, "80", "\u20AC"},
      {Encoding::Gbk, "ff", "\uFFFD"},
      {Encoding::Gbk, "a3a0", "\u3000"},
      {Encoding::Gbk, "a6d9fe59", "\uFE10\u9FB4"},
      {Encoding::Gbk, "fe51", "\uE816"},
      {Encoding::Gbk, "8135f437", "\uE7C7"},
      {Encoding::Gbk, "c4e3bac3", "\u4F60\u597D"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, SingleByteTablesFollowTheWeb) {
  const Case cases[] = {
      {Encoding::Windows1252, "808182", "\u20AC\u0081\u201A"},
      {Encoding::Windows1252, "8d8f909d9e9f", "\u008D\u008F\u0090\u009D\u017E\u0178"},
      {Encoding::Windows1252, "e9", "\u00E9"},
      {Encoding::Ibm866, "1a1c7f", "\x1A\x1C\x7F"},
      {Encoding::Koi8U, "aebe", "\u045E\u040E"},
      {Encoding::Windows874, "dbfc", "\uFFFD\uFFFD"},
      {Encoding::Windows874, "81", "\u0081"},
      {Encoding::Windows1253, "aad2", "\uFFFD\uFFFD"},
      {Encoding::Windows1255, "ca", "\u05BA"},
      {Encoding::Macintosh, "c6f0", "\u2206\uF8FF"},
      {Encoding::XMacCyrillic, "ff", "\u20AC"},
      {Encoding::Iso8859_16, "a1a4a5a6ff", "\u0104\u20AC\u201E\u0160\u00FF"},
      {Encoding::Iso8859_8I, "e0fa", "\u05D0\u05EA"},
      {Encoding::XUserDefined, "4180ff", "A\uF780\uF7FF"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, ByteOrderMarksAreDroppedOnlyWhenTheyMatch) {
  const Case cases[] = {
      {Encoding::Utf8, "efbbbf41", "A"},
      {Encoding::Utf8, "efbbbfefbbbf41",
       "\uFEFF"
       "A"},  // only the first
      {Encoding::Utf8, "efbb", "\uFFFD"},
      {Encoding::Utf16Le, "fffe4100", "A"},
      {Encoding::Utf16Le, "feff4100",
       "\uFFFE"
       "A"},
      {Encoding::Utf16Be, "feff0041", "A"},
      {Encoding::Utf16Be, "fffe0041",
       "\uFFFE"
       "A"},
      {Encoding::Windows1252, "efbbbf", "\u00EF\u00BB\u00BF"},
      {Encoding::Gb18030, "efbbbf", "\u9518\uFFFD"},
  };
  expectCases(cases);
}

TEST(TextDecoderTest, ReplacementEncodingGivesOneReplacementForAnyInput) {
  EXPECT_EQ(decodeHex(Encoding::Replacement, ""), "");
  EXPECT_EQ(decodeHex(Encoding::Replacement, "41"), "\uFFFD");
  EXPECT_EQ(decodeText(std::vector<std::uint8_t>(100000, 0x41), Encoding::Replacement), "\uFFFD");
}

TEST(TextDecoderTest, EmptyInputGivesEmptyText) {
  for (const Encoding encoding : allEncodings()) EXPECT_EQ(decodeHex(encoding, ""), "") << encodingName(encoding);
}

// Hostile input: the output stays valid UTF-8 and no larger than three bytes
// for each byte of input.
void expectSaneOutput(Encoding encoding, std::span<const std::uint8_t> bytes) {
  const std::string text = decodeText(bytes, encoding);
  ASSERT_TRUE(isValidUtf8(text)) << encodingName(encoding) << " "
                                 << toHex(bytes.first(std::min<std::size_t>(bytes.size(), 64)));
  ASSERT_LE(text.size(), 3 * bytes.size()) << encodingName(encoding);
}

// A page near the body cap must cost its text once: the text's room is
// reserved for what the bytes decode to, never doubled on the way. A text
// that is mostly pairs ran short of a 1.5x estimate in its last chunk; a
// GBK body read as UTF-8 (a request object's response text) is three bytes
// of U+FFFD for each byte.
TEST(TextDecoderTest, TextIsNotGrownPastWhatTheBytesDecodeTo) {
  constexpr std::size_t kPairs = 300000;
  std::vector<std::uint8_t> chinese;
  for (std::size_t i = 0; i < kPairs; ++i) chinese.insert(chinese.end(), {0xD6, 0xD0});  // 中
  std::vector<std::uint8_t> mixed = chinese;
  for (std::size_t i = 0; i < mixed.size(); i += 7) mixed[i] = 'a';
  const std::pair<const std::vector<std::uint8_t>*, Encoding> cases[] = {
      {&chinese, Encoding::Gbk}, {&mixed, Encoding::Gbk}, {&chinese, Encoding::Utf8}, {&mixed, Encoding::Utf8}};
  for (const auto& [bytes, encoding] : cases) {
    const std::string text = decodeText(*bytes, encoding);
    EXPECT_TRUE(isValidUtf8(text));
    EXPECT_LE(text.capacity(), text.size() + 64) << text.size();
  }
  EXPECT_EQ(decodeText(chinese, Encoding::Gbk).size(), 3 * kPairs);
}

TEST(TextDecoderHostileInputTest, EveryPairOfBytes) {
  for (const Encoding encoding : allEncodings()) {
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const std::uint8_t pair[] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
        expectSaneOutput(encoding, pair);
        if (second == 0) expectSaneOutput(encoding, std::span(pair, 1));
      }
    }
  }
}

TEST(TextDecoderHostileInputTest, RandomBytes) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(1 << 18);
  for (const Encoding encoding : allEncodings()) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    expectSaneOutput(encoding, bytes);
  }
}

TEST(TextDecoderHostileInputTest, LargeInputsOfErrorsAndOfLeadBytes) {
  // One encoding of each decoder. 0xFF is an error byte almost everywhere,
  // so the output is three times the input; 0x1B repeated drives ISO-2022-JP
  // through its escape states; 0xD8 repeated is a run of lone surrogates.
  const Encoding encodings[] = {Encoding::Utf8,     Encoding::Utf16Le, Encoding::Utf16Be,      Encoding::Windows1252,
                                Encoding::Gbk,      Encoding::Big5,    Encoding::EucJp,        Encoding::Iso2022Jp,
                                Encoding::ShiftJis, Encoding::EucKr,   Encoding::XUserDefined, Encoding::Replacement};
  for (const std::uint8_t filler : std::initializer_list<std::uint8_t>{0xFF, 0x81, 0x1B, 0x00, 0xD8}) {
    const std::vector<std::uint8_t> bytes(1 << 20, filler);
    for (const Encoding encoding : encodings) expectSaneOutput(encoding, bytes);
  }
}

TEST(TextDecoderHostileInputTest, LoneSurrogatesInBulk) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 1 << 16; ++i) bytes.insert(bytes.end(), {0x00, 0xDC, 0x41, 0x00});
  const std::string text = decodeText(bytes, Encoding::Utf16Le);
  std::string expected;
  for (int i = 0; i < 1 << 16; ++i)
    expected +=
        "\uFFFD"
        "A";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace tevrak::platform
