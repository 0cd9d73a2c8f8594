#include "code_point_index.h"

#include <cstdint>
#include <vector>

#include "iconv_lookup.h"

namespace tevrak::platform::internal {
namespace {

// A byte pair whose web mapping differs from what iconv gives for it.
struct PairFix {
  std::uint16_t pair;  // lead byte << 8 | trail byte
  char32_t codePoint;
};

// Trail 0x7F is not used, so the offset grows by one after it and the cells stay contiguous: 0x7E
// gives 62 and 0x80 gives 63. Each lead therefore has 190 cells.
constexpr std::uint32_t gbkPointer(std::uint8_t lead, std::uint8_t trail) {
  return (lead - 0x81u) * 190 + (trail - (trail < 0x7F ? 0x40u : 0x41u));
}

// The trails come in two runs, 0x40-0x7E and 0xA1-0xFE, which are joined without a gap: 0x7E gives
// 62 and 0xA1 gives 63, for 157 cells per lead. A trail between the runs must not be passed, as it
// would land on another pair's cell.
constexpr std::uint32_t big5Pointer(std::uint8_t lead, std::uint8_t trail) {
  return (lead - 0x81u) * 157 + (trail - (trail < 0x7F ? 0x40u : 0x62u));
}

constexpr std::uint8_t leadOf(std::uint16_t pair) { return static_cast<std::uint8_t>(pair >> 8); }
constexpr std::uint8_t trailOf(std::uint16_t pair) { return static_cast<std::uint8_t>(pair & 0xFF); }

// glibc maps these GBK pairs to the supplementary planes; the web keeps the
// private-use code points of GBK for them, and gives 0xA3A0 the
// ideographic space.
constexpr PairFix kGb18030TwoByteFixes[] = {
    {0xA3A0, U'\u3000'}, {0xFE51, U'\uE816'}, {0xFE52, U'\uE817'}, {0xFE53, U'\uE818'},
    {0xFE6C, U'\uE831'}, {0xFE76, U'\uE83B'}, {0xFE91, U'\uE855'},
};

std::vector<char16_t> buildGb18030TwoByteIndex() {
  IconvLookup gb18030("GB18030");
  std::vector<char16_t> index(126 * 190);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      // gbkPointer would give 0x7F the same cell as 0x7E, so looking it up would overwrite that
      // character.
      if (trail == 0x7F) continue;
      const auto leadByte = static_cast<std::uint8_t>(lead);
      const auto trailByte = static_cast<std::uint8_t>(trail);
      const char32_t codePoint = gb18030.lookUpOne({leadByte, trailByte});
      // A cell holds 16 bits. Without this test a supplementary code point would be cut short,
      // U+20087 to 0x0087 for instance, and stored as a wrong character.
      if (codePoint < 0x10000) index[gbkPointer(leadByte, trailByte)] = static_cast<char16_t>(codePoint);
    }
  }
  // Runs after the loop so that these values win. 0xA3A0, for example, is pointer 34 * 190 + 95 =
  // 6555, which becomes U+3000.
  for (const PairFix& fix : kGb18030TwoByteFixes) {
    index[gbkPointer(leadOf(fix.pair), trailOf(fix.pair))] = static_cast<char16_t>(fix.codePoint);
  }
  return index;
}

// Reads the four bytes as digits of a mixed-base number: the second and fourth have 10 values and
// the third has 126, hence the weights 10, 10 * 126 = 1260 and 10 * 1260 = 12600. The bytes must
// already be in range, since a smaller one would wrap around as unsigned.
std::uint32_t fourBytePointer(std::uint8_t first, std::uint8_t second, std::uint8_t third, std::uint8_t fourth) {
  return (first - 0x81u) * 12600 + (second - 0x30u) * 1260 + (third - 0x81u) * 10 + (fourth - 0x30u);
}

std::vector<char16_t> buildGb18030FourByteIndex() {
  IconvLookup gb18030("GB18030");
  std::vector<char16_t> index(39420);
  for (std::uint32_t pointer = 0; pointer < index.size(); ++pointer) {
    const char32_t codePoint = gb18030.lookUpOne(
        {static_cast<std::uint8_t>(0x81 + pointer / 12600), static_cast<std::uint8_t>(0x30 + pointer / 1260 % 10),
         static_cast<std::uint8_t>(0x81 + pointer / 10 % 126), static_cast<std::uint8_t>(0x30 + pointer % 10)});
    if (codePoint < 0x10000) index[pointer] = static_cast<char16_t>(codePoint);
  }
  // GB18030-2022 moved these characters to two-byte codes, and glibc no
  // longer decodes their four-byte codes; the web decodes both.
  const auto fillRun = [&](std::uint32_t first, char16_t codePoint, std::uint32_t length) {
    for (std::uint32_t offset = 0; offset < length; ++offset) {
      index[first + offset] = static_cast<char16_t>(codePoint + offset);
    }
  };
  fillRun(fourBytePointer(0x82, 0x35, 0x90, 0x37), u'\u9FB4', 8);
  fillRun(fourBytePointer(0x84, 0x31, 0x82, 0x36), u'\uFE10', 10);
  return index;
}

// In the symbol rows 0xA1-0xA3 the web follows the Windows code page
// (0xA145 is U+2027, 0xA3E1 the euro sign) where the Hong Kong table differs.
constexpr std::uint8_t kBig5SymbolRowsEnd = 0xA3;

// The control pictures 0xA3C0-0xA3E0, which neither iconv table has.
constexpr std::uint16_t kBig5ControlPicturesFirst = 0xA3C0;
constexpr std::uint16_t kBig5ControlPicturesLast = 0xA3E0;

// Hong Kong compatibility codes that HKSCS-2008 withdrew, which glibc no
// longer decodes or decodes to private use; the web decodes each to the
// ideograph it duplicates.
constexpr PairFix kBig5Fixes[] = {
    {0x8E69, U'\u7BB8'}, {0x8E6F, U'\u7C06'}, {0x8E7E, U'\u7CCE'}, {0x8EAB, U'\u7DD2'}, {0x8EB4, U'\u7E1D'},
    {0x8ECD, U'\u8005'}, {0x8ED0, U'\u8028'}, {0x8F57, U'\u83C1'}, {0x8F69, U'\u84A8'}, {0x8F6E, U'\u840F'},
    {0x8FCB, U'\u89A6'}, {0x8FCC, U'\u89A9'}, {0x8FFE, U'\u8D77'}, {0x906D, U'\u90FD'}, {0x907A, U'\u92B9'},
    {0x90DC, U'\u975C'}, {0x90F1, U'\u97FF'}, {0x91BF, U'\u9F16'}, {0x9244, U'\u8503'}, {0x92AF, U'\u5159'},
    {0x92B0, U'\u515B'}, {0x92B1, U'\u515D'}, {0x92B2, U'\u515E'}, {0x92C8, U'\u936E'}, {0x92D1, U'\u7479'},
    {0x9447, U'\u6D67'}, {0x94CA, U'\u799B'}, {0x95D9, U'\u9097'}, {0x9644, U'\u975D'}, {0x96ED, U'\u701E'},
    {0x96FC, U'\u5B28'}, {0x9B76, U'\u7201'}, {0x9B78, U'\u77D7'}, {0x9B7B, U'\u7E87'}, {0x9BC6, U'\u99D6'},
    {0x9BDE, U'\u91D4'}, {0x9BEC, U'\u60DE'}, {0x9BF6, U'\u6FB6'}, {0x9C42, U'\u8F36'}, {0x9C53, U'\u4FBB'},
    {0x9C62, U'\u71DF'}, {0x9C68, U'\u9104'}, {0x9C6B, U'\u9DF0'}, {0x9C77, U'\u83CF'}, {0x9CBC, U'\u5C10'},
    {0x9CBD, U'\u79E3'}, {0x9CD0, U'\u5A67'}, {0x9D57, U'\u8F0B'}, {0x9D5A, U'\u7B51'}, {0x9DC4, U'\u62D0'},
    {0x9EA9, U'\u6062'}, {0x9EEF, U'\u75F9'}, {0x9EFD, U'\u6C4A'}, {0x9F60, U'\u9B2E'}, {0x9F66, U'\u9F17'},
    {0x9FCB, U'\u50ED'}, {0x9FD8, U'\u5F0C'}, {0xA063, U'\u880F'}, {0xA077, U'\u62CE'}, {0xA0D5, U'\u7468'},
    {0xA0DF, U'\u7162'}, {0xA0E4, U'\u7250'}, {0xC6CF, U'\u5EF4'}, {0xC6D3, U'\u65E0'}, {0xC6D5, U'\u7676'},
    {0xC6D7, U'\u96B6'}, {0xC6DE, U'\u3003'}, {0xC6DF, U'\u4EDD'}, {0xFA5F, U'\u5029'}, {0xFA66, U'\u507D'},
    {0xFABD, U'\u5305'}, {0xFAC5, U'\u5344'}, {0xFAD5, U'\u537F'}, {0xFB48, U'\u5605'}, {0xFBB8, U'\u5A77'},
    {0xFBF3, U'\u5E75'}, {0xFBF9, U'\u5ED0'}, {0xFC4F, U'\u5F58'}, {0xFC6C, U'\u60A4'}, {0xFCB9, U'\u6490'},
    {0xFCE2, U'\u6674'}, {0xFCF1, U'\u675E'}, {0xFDB7, U'\u6C9C'}, {0xFDB8, U'\u6E1D'}, {0xFDBB, U'\u6E2F'},
    {0xFDF1, U'\u716E'}, {0xFE52, U'\u732A'}, {0xFE6F, U'\u745C'}, {0xFEAA, U'\u74E9'}, {0xFEDD, U'\u7809'},
};

// Fills the table in layers, each able to replace the one before: the iconv answers, then the
// control pictures, then the single-pair fixes. Cells are 32 bits wide because the Hong Kong
// extensions include characters above U+FFFF, which are kept here.
std::vector<char32_t> buildBig5Index() {
  IconvLookup hongKong("BIG5-HKSCS");
  IconvLookup windows("CP950");
  std::vector<char32_t> index(126 * 157);
  // The web decodes nothing below lead 0x87.
  for (unsigned lead = 0x87; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      // These bytes are not trails, and big5Pointer would map them onto real cells: 0x7F gives 29,
      // which belongs to 0x5D.
      if (trail > 0x7E && trail < 0xA1) continue;
      const auto leadByte = static_cast<std::uint8_t>(lead);
      const auto trailByte = static_cast<std::uint8_t>(trail);
      char32_t codePoint = 0;
      // Up to lead 0xA3 the Windows table is asked first and the Hong Kong table fills only what
      // it lacks. From 0xA4 on, codePoint is still 0 here, so the Hong Kong table alone decides.
      if (lead <= kBig5SymbolRowsEnd) codePoint = windows.lookUpOne({leadByte, trailByte});
      if (codePoint == 0) codePoint = hongKong.lookUpOne({leadByte, trailByte});
      index[big5Pointer(leadByte, trailByte)] = codePoint;
    }
  }
  // Covers 0xA3C0 to 0xA3DF, giving U+2400 to U+241F in step. The last pair is excluded because it
  // breaks the sequence.
  for (std::uint16_t pair = kBig5ControlPicturesFirst; pair < kBig5ControlPicturesLast; ++pair) {
    index[big5Pointer(leadOf(pair), trailOf(pair))] = U'\u2400' + (pair - kBig5ControlPicturesFirst);
  }
  // U+2420 (symbol for space) is left out: 0xA3E0 is the symbol for delete.
  index[big5Pointer(leadOf(kBig5ControlPicturesLast), trailOf(kBig5ControlPicturesLast))] = U'\u2421';
  // Last, so that a fix replaces whatever iconv gave: 0x8E69 is pointer 13 * 157 + 41 = 2082 and
  // becomes U+7BB8.
  for (const PairFix& fix : kBig5Fixes) index[big5Pointer(leadOf(fix.pair), trailOf(fix.pair))] = fix.codePoint;
  return index;
}

std::vector<char16_t> buildEucKrIndex() {
  IconvLookup eucKr("CP949");
  std::vector<char16_t> index(126 * 190);
  // All 190 trails from 0x41 to 0xFE have a cell here, with no gap to step over, so plain division
  // recovers the pair: pointer 190 is 0x82 0x41.
  for (std::uint32_t pointer = 0; pointer < index.size(); ++pointer) {
    const auto lead = static_cast<std::uint8_t>(0x81 + pointer / 190);
    const auto trail = static_cast<std::uint8_t>(0x41 + pointer % 190);
    index[pointer] = static_cast<char16_t>(eucKr.lookUpOne({lead, trail}));
  }
  return index;
}

// Filled from the Windows code page, whose Shift_JIS form reaches every row
// that EUC-JP and ISO-2022-JP can name, the NEC and IBM rows included.
std::vector<char16_t> buildJis0208Index() {
  IconvLookup shiftJis("CP932");
  std::vector<char16_t> index(94 * 94);
  for (std::uint32_t pointer = 0; pointer < index.size(); ++pointer) {
    // One Shift_JIS lead byte covers two rows of 94, hence 188. Pointer 282, row 4 cell 1, gives
    // lead offset 1 and trail offset 94, which is 0x82 0x9F, or U+3041.
    const std::uint32_t leadOffset = pointer / 188;
    const std::uint32_t trailOffset = pointer % 188;
    // Lead bytes jump from 0x9F to 0xE0, so offset 30 gives 0x9F and offset 31 gives 0xE0.
    const auto lead = static_cast<std::uint8_t>(leadOffset < 0x1F ? leadOffset + 0x81 : leadOffset + 0xC1);
    // Skips 0x7F, which is not a trail byte: offset 62 gives 0x7E and offset 63 gives 0x80.
    const auto trail = static_cast<std::uint8_t>(trailOffset < 0x3F ? trailOffset + 0x40 : trailOffset + 0x41);
    index[pointer] = static_cast<char16_t>(shiftJis.lookUpOne({lead, trail}));
  }
  return index;
}

std::vector<char16_t> buildJis0212Index() {
  IconvLookup eucJp("EUC-JP");
  std::vector<char16_t> index(94 * 94);
  for (std::uint32_t pointer = 0; pointer < index.size(); ++pointer) {
    const auto row = static_cast<std::uint8_t>(0xA1 + pointer / 94);
    const auto cell = static_cast<std::uint8_t>(0xA1 + pointer % 94);
    // In EUC-JP the prefix 0x8F selects JIS X 0212; without it the same two bytes would name a JIS
    // X 0208 character. Pointer 94, the start of the second row, is asked as 0x8F 0xA2 0xA1.
    index[pointer] = static_cast<char16_t>(eucJp.lookUpOne({0x8F, row, cell}));
  }
  return index;
}

}  // namespace

// As in the accessors below, the first call pays for the whole build and later calls only return a
// view. If the build throws, the static stays uninitialised and the next call tries again.
std::span<const char16_t> gb18030TwoByteIndex() {
  static const std::vector<char16_t> index = buildGb18030TwoByteIndex();
  return index;
}

std::span<const char16_t> gb18030FourByteIndex() {
  static const std::vector<char16_t> index = buildGb18030FourByteIndex();
  return index;
}

std::span<const char32_t> big5Index() {
  static const std::vector<char32_t> index = buildBig5Index();
  return index;
}

std::span<const char16_t> eucKrIndex() {
  static const std::vector<char16_t> index = buildEucKrIndex();
  return index;
}

std::span<const char16_t> jis0208Index() {
  static const std::vector<char16_t> index = buildJis0208Index();
  return index;
}

std::span<const char16_t> jis0212Index() {
  static const std::vector<char16_t> index = buildJis0212Index();
  return index;
}

}  // namespace tevrak::platform::internal
