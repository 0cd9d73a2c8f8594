// Differential tests: decodeText against the runtime's TextDecoder, on valid
// text in every encoding, on that text cut off at every length, and on
// malformed input wherever the runtime's decoder handles errors as the web
// does. Where it departs from the web's decoders (its East Asian decoders
// and a few single-byte tables come from older vendor tables), the web's
// results are checked in text_decoder_test.cpp instead.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/iconv_descriptor.h"
#include "platform/text_decoder.h"
#include "testdata/node_oracle.h"
#include "testdata/test_bytes.h"

namespace tevrak::platform {
namespace {

using testing::fromHex;
using testing::NodeOracle;
using testing::toHex;
using Bytes = std::vector<std::uint8_t>;

// How far the runtime's decoder for an encoding can be trusted.
enum class Oracle {
  ValidText,  // valid text and text cut off at the end
  AnyInput,   // malformed input too
};

struct Sample {
  Encoding encoding;
  const char* charset;  // the iconv charset that writes the text in this encoding
  const char* text;
  Oracle oracle;
  const char* prefix = "";  // hex, for byte-order marks
};

const Sample kSamples[] = {
    {Encoding::Gbk, "GB18030", "友情链接：<a href=\"http://例子.cn/\">首页</a>，欢迎交换！", Oracle::AnyInput},
    {Encoding::Gbk, "GB18030", "四字节：\u0080\u00A5\U00020000\U0002A6A5\u20AC\u1E3F\uE5E5䶮", Oracle::AnyInput},
    {Encoding::Gb18030, "GB18030", "GB18030 全角ＡＢＣ、〇、\U0010FFFF\U00010000\uFFFF", Oracle::AnyInput},
    {Encoding::Big5, "BIG5", "友情連結：臺灣網站首頁，歡迎交換。", Oracle::ValidText},
    {Encoding::ShiftJis, "CP932", "日本語のテキスト、ｶﾀｶﾅと漢字①№", Oracle::ValidText},
    {Encoding::EucJp, "EUC-JP", "日本語のテキスト、ｶﾀｶﾅと漢字", Oracle::ValidText},
    {Encoding::Iso2022Jp, "ISO-2022-JP", "日本語 text のテキスト。", Oracle::ValidText},
    {Encoding::EucKr, "EUC-KR", "한국어 웹사이트 링크 교환", Oracle::ValidText},
    {Encoding::Utf8, "UTF-8", "UTF-8 中文 \U0001F600 é", Oracle::AnyInput},
    {Encoding::Utf8, "UTF-8", "with a byte-order mark", Oracle::AnyInput, "efbbbf"},
    {Encoding::Utf16Le, "UTF-16LE", "UTF-16 中文 \U0001F600\U00010000", Oracle::AnyInput},
    {Encoding::Utf16Le, "UTF-16LE", "mark \U0010FFFF", Oracle::AnyInput, "fffe"},
    {Encoding::Utf16Be, "UTF-16BE", "UTF-16 中文 \U0001F600", Oracle::AnyInput, "feff"},
    {Encoding::Windows1252, "CP1252", "café déjà vu", Oracle::AnyInput},
    {Encoding::Windows1250, "CP1250", "Zażółć gęślą jaźń", Oracle::AnyInput},
    {Encoding::Windows1251, "CP1251", "Привет, мир", Oracle::AnyInput},
    {Encoding::Windows1253, "CP1253", "Ελληνικά", Oracle::AnyInput},
    {Encoding::Windows1254, "CP1254", "Türkçe ğış", Oracle::AnyInput},
    {Encoding::Windows1255, "CP1255", "שלום", Oracle::AnyInput},
    {Encoding::Windows1256, "CP1256", "مرحبا", Oracle::AnyInput},
    {Encoding::Windows1257, "CP1257", "Ąžuolas", Oracle::AnyInput},
    {Encoding::Windows1258, "CP1258", "Tiếng Việt", Oracle::AnyInput},
    {Encoding::Windows874, "CP874", "สวัสดี", Oracle::AnyInput},
    {Encoding::Iso8859_2, "ISO-8859-2", "Zażółć", Oracle::AnyInput},
    {Encoding::Iso8859_5, "ISO-8859-5", "Привет", Oracle::AnyInput},
    {Encoding::Iso8859_7, "ISO-8859-7", "Ελληνικά", Oracle::AnyInput},
    {Encoding::Iso8859_15, "ISO-8859-15", "€uro œuvre", Oracle::AnyInput},
    {Encoding::Koi8R, "KOI8-R", "Привет, мир", Oracle::AnyInput},
    {Encoding::Koi8U, "KOI8-U", "Привіт, світ", Oracle::AnyInput},
    {Encoding::Ibm866, "IBM866", "Привет", Oracle::AnyInput},
    {Encoding::Macintosh, "MACINTOSH", "café ß", Oracle::AnyInput},
    {Encoding::XMacCyrillic, "MAC-CYRILLIC", "Привет", Oracle::AnyInput},
};

// Malformed input for the encodings whose errors the runtime handles as the
// web does.
const struct {
  Encoding encoding;
  const char* bytes;
} kMalformed[] = {
    // GBK and gb18030: an ASCII byte after a lead is not swallowed; four-byte
    // sequences break at each of their bytes; pointers beyond the ranges.
    {Encoding::Gbk, "8130"},
    {Encoding::Gbk, "813041"},
    {Encoding::Gbk, "81308141"},
    {Encoding::Gbk, "8130813a"},
    {Encoding::Gbk, "8130ff30"},
    {Encoding::Gbk, "81ff41"},
    {Encoding::Gbk, "817f"},
    {Encoding::Gbk, "8120"},
    {Encoding::Gbk, "84318730"},
    {Encoding::Gbk, "84318731"},
    {Encoding::Gbk, "8431a530"},
    {Encoding::Gbk, "e3329a36"},
    {Encoding::Gbk, "fe39fe39"},
    {Encoding::Gbk, "90308130"},
    {Encoding::Gbk, "ff80"},
    {Encoding::Gbk, "8180"},
    {Encoding::Gb18030, "a2e3a8bf"},
    {Encoding::Gb18030, "8135f437"},
    {Encoding::Gb18030, "8135f43741"},
    {Encoding::Gb18030, "81308130813081"},
    {Encoding::Gb18030, "fe50fe51fe52fe53fe6cfe76fe91"},
    // UTF-8: overlong forms, surrogates, beyond U+10FFFF, stray and missing
    // continuation bytes, each replaced by its maximal subpart.
    {Encoding::Utf8, "c0af"},
    {Encoding::Utf8, "e080af"},
    {Encoding::Utf8, "f08080af"},
    {Encoding::Utf8, "eda080"},
    {Encoding::Utf8, "edbfbf"},
    {Encoding::Utf8, "f4908080"},
    {Encoding::Utf8, "f5808080"},
    {Encoding::Utf8, "ff41"},
    {Encoding::Utf8, "80bf41"},
    {Encoding::Utf8, "e282"},
    {Encoding::Utf8, "e28241"},
    {Encoding::Utf8, "f09f98"},
    {Encoding::Utf8, "f09f9841"},
    {Encoding::Utf8, "c2"},
    {Encoding::Utf8, "e0a0"},
    {Encoding::Utf8, "f4"},
    {Encoding::Utf8, "efbfbe"},
    {Encoding::Utf8, "f48fbfbf"},
    {Encoding::Utf8, "c1bf"},
    {Encoding::Utf8, "e09f80"},
    // UTF-16: lone surrogates of either kind, a lead followed by a lead, an
    // odd byte at the end.
    {Encoding::Utf16Le, "00d8"},
    {Encoding::Utf16Le, "00dc"},
    {Encoding::Utf16Le, "00d84100"},
    {Encoding::Utf16Le, "00d800d800dc"},
    {Encoding::Utf16Le, "00dc00d8"},
    {Encoding::Utf16Le, "41"},
    {Encoding::Utf16Le, "410000d841"},
    {Encoding::Utf16Le, "fffefffe"},
    {Encoding::Utf16Be, "d800"},
    {Encoding::Utf16Be, "dc000041"},
    {Encoding::Utf16Be, "d800d800dc00"},
    {Encoding::Utf16Be, "feff41"},
    {Encoding::Utf16Be, "fffe0041"},
};

// Bytes where the runtime's single-byte tables differ from the web's.
const struct {
  Encoding encoding;
  std::uint8_t first;
  std::uint8_t last;
} kSingleByteDepartures[] = {
    {Encoding::Windows1252, 0x80, 0x9F},  // decoded as ISO-8859-1
    {Encoding::Ibm866, 0x1A, 0x1A},      {Encoding::Ibm866, 0x1C, 0x1C},      {Encoding::Ibm866, 0x7F, 0x7F},
    {Encoding::Koi8U, 0xAE, 0xAE},       {Encoding::Koi8U, 0xBE, 0xBE},       {Encoding::Windows874, 0xDB, 0xDE},
    {Encoding::Windows874, 0xFC, 0xFF},  {Encoding::Windows1253, 0xAA, 0xAA}, {Encoding::Windows1255, 0xCA, 0xCA},
};

bool isSingleByte(Encoding encoding) {
  return encoding >= Encoding::Ibm866 && encoding <= Encoding::XMacCyrillic && encoding != Encoding::Iso8859_16;
}

bool departs(Encoding encoding, std::uint8_t byte) {
  for (const auto& departure : kSingleByteDepartures) {
    if (departure.encoding == encoding && byte >= departure.first && byte <= departure.last) return true;
  }
  return false;
}

// The runtime's ISO-2022-JP decoder drops an escape sequence cut off by the
// end of the input, where the web reads its bytes again as text.
bool endsInsideEscape(const Bytes& bytes) {
  const std::size_t size = bytes.size();
  if (size >= 1 && bytes[size - 1] == 0x1B) return true;
  return size >= 2 && bytes[size - 2] == 0x1B && (bytes[size - 1] == '$' || bytes[size - 1] == '(');
}

// The runtime's "gbk" is an older, two-byte-only table; the web decodes GBK
// with the gb18030 decoder.
std::string oracleName(Encoding encoding) {
  return std::string(encodingName(encoding == Encoding::Gbk ? Encoding::Gb18030 : encoding));
}

Bytes encodeWithIconv(const char* charset, std::string_view text) {
  IconvDescriptor descriptor(charset, "UTF-8");
  std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<char> buffer(text.size() * 4 + 16);
  std::span<char> output(buffer);
  EXPECT_EQ(descriptor.convert(input, output), IconvDescriptor::Stop::Complete) << charset << ": " << text;
  EXPECT_EQ(descriptor.finish(output), IconvDescriptor::Stop::Complete);
  return Bytes(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(output.size()));
}

class DifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = NodeOracle::unavailableReason()) GTEST_SKIP() << "no oracle: " << *reason;
  }

  void add(Encoding encoding, Bytes bytes, std::string origin) {
    cases_.push_back({encoding, std::move(bytes), std::move(origin)});
  }

  // Sends every case to the oracle at once and compares each answer.
  void compareAll() {
    nlohmann::json request = {{"cases", nlohmann::json::array()}};
    for (const auto& c : cases_)
      request["cases"].push_back({{"encoding", oracleName(c.encoding)}, {"bytes", toHex(c.bytes)}});
    const nlohmann::json answer = NodeOracle::run("decode_oracle.js", request);
    const auto& results = answer.at("results");
    ASSERT_EQ(results.size(), cases_.size());
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      const auto& c = cases_[i];
      ASSERT_TRUE(results[i].contains("text")) << oracleName(c.encoding) << ": " << results[i].dump();
      EXPECT_EQ(toHex(decodeText(c.bytes, c.encoding)), results[i]["text"].get<std::string>())
          << encodingName(c.encoding) << " " << toHex(c.bytes) << " (" << c.origin << ")";
    }
  }

 private:
  struct Case {
    Encoding encoding;
    Bytes bytes;
    std::string origin;
  };
  std::vector<Case> cases_;
};

TEST_F(DifferentialTest, ValidTextAndEveryTruncation) {
  for (const Sample& sample : kSamples) {
    Bytes bytes = fromHex(sample.prefix);
    const Bytes body = encodeWithIconv(sample.charset, sample.text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
      Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      if (sample.encoding == Encoding::Iso2022Jp && endsInsideEscape(truncated)) continue;
      add(sample.encoding, std::move(truncated),
          "first " + std::to_string(length) + " bytes of \"" + sample.text + "\"");
    }
  }
  compareAll();
}

TEST_F(DifferentialTest, BadBytesInsideValidText) {
  for (const Sample& sample : kSamples) {
    if (sample.oracle != Oracle::AnyInput) continue;
    const Bytes bytes = encodeWithIconv(sample.charset, sample.text);
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
      // A byte that is bad almost everywhere, a C1 byte, and ASCII right
      // after whatever byte comes before it (a lead byte, say).
      for (const std::uint8_t inserted : std::initializer_list<std::uint8_t>{0xFF, 0x80, 0x41, 0x30}) {
        if (departs(sample.encoding, inserted)) continue;
        Bytes changed = bytes;
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), inserted);
        add(sample.encoding, changed,
            "inserted at " + std::to_string(at) + " into \"" + std::string(sample.text) + "\"");
      }
      if (at < bytes.size() && !departs(sample.encoding, 0x80)) {
        Bytes replaced = bytes;
        replaced[at] = 0x80;
        add(sample.encoding, replaced,
            "replaced at " + std::to_string(at) + " in \"" + std::string(sample.text) + "\"");
      }
    }
  }
  compareAll();
}

TEST_F(DifferentialTest, MalformedSequences) {
  for (const auto& c : kMalformed) {
    const Bytes bytes = fromHex(c.bytes);
    add(c.encoding, bytes, "malformed");
    // The same bytes between ASCII text, and doubled.
    Bytes framed = {0x3C};
    framed.insert(framed.end(), bytes.begin(), bytes.end());
    framed.push_back(0x3E);
    add(c.encoding, framed, "malformed, framed");
    Bytes doubled = bytes;
    doubled.insert(doubled.end(), bytes.begin(), bytes.end());
    add(c.encoding, doubled, "malformed, doubled");
  }
  compareAll();
}

TEST_F(DifferentialTest, EveryByteOfTheSingleByteEncodings) {
  for (std::size_t i = 0; i <= static_cast<std::size_t>(Encoding::XUserDefined); ++i) {
    const auto encoding = static_cast<Encoding>(i);
    if (!isSingleByte(encoding)) continue;
    Bytes all;
    for (unsigned value = 0; value < 256; ++value) {
      const auto byte = static_cast<std::uint8_t>(value);
      if (departs(encoding, byte)) continue;
      add(encoding, {byte}, "one byte");
      all.push_back(byte);
    }
    add(encoding, all, "all bytes in a row");
  }
  compareAll();
}

TEST_F(DifferentialTest, GbkPairsAndFourByteSequencesBelowThePlanes) {
  // Every pair, and every four-byte sequence that falls below U+10000 or at
  // the edges of the planes' range.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    Bytes row;
    for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
      row.insert(row.end(), {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
    }
    add(Encoding::Gbk, row, "a row of pairs");
  }
  Bytes sequences;
  for (std::uint32_t pointer = 0; pointer < 39420; ++pointer) {
    sequences.insert(
        sequences.end(),
        {static_cast<std::uint8_t>(0x81 + pointer / 12600), static_cast<std::uint8_t>(0x30 + pointer / 1260 % 10),
         static_cast<std::uint8_t>(0x81 + pointer / 10 % 126), static_cast<std::uint8_t>(0x30 + pointer % 10)});
    if (sequences.size() >= 4000) {
      add(Encoding::Gb18030, sequences, "four-byte sequences up to pointer " + std::to_string(pointer));
      sequences.clear();
    }
  }
  add(Encoding::Gb18030, sequences, "four-byte sequences, the last ones");
  add(Encoding::Gb18030, fromHex("8439fe398430813090308130e3329a35e3329a36fe39fe39"), "the edges of the ranges");
  compareAll();
}

}  // namespace
}  // namespace tevrak::platform
