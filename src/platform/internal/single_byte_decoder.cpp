#include <array>
#include <mutex>
#include <string>

#include "automation/automation_error.h"
#include "decoders.h"
#include "iconv_lookup.h"

namespace tevrak::platform::internal {
namespace {

// What the upper half of a code page decodes to; the lower half is ASCII in
// every one of them.
using UpperHalf = std::array<char16_t, 128>;

// The Windows code pages leave a few bytes of 0x80-0x9F unassigned, and
// iconv refuses them; the web decodes each to the C1 control of that value.
enum class C1Gaps { Refused, Passed };

struct CodePage {
  Encoding encoding;
  const char* iconvCharset;
  C1Gaps c1Gaps;
};

const CodePage kCodePages[] = {
    {Encoding::Ibm866, "IBM866", C1Gaps::Refused},
    {Encoding::Iso8859_2, "ISO-8859-2", C1Gaps::Refused},
    {Encoding::Iso8859_3, "ISO-8859-3", C1Gaps::Refused},
    {Encoding::Iso8859_4, "ISO-8859-4", C1Gaps::Refused},
    {Encoding::Iso8859_5, "ISO-8859-5", C1Gaps::Refused},
    {Encoding::Iso8859_6, "ISO-8859-6", C1Gaps::Refused},
    {Encoding::Iso8859_7, "ISO-8859-7", C1Gaps::Refused},
    {Encoding::Iso8859_8, "ISO-8859-8", C1Gaps::Refused},
    // The logical-order variant differs only in how text is laid out.
    {Encoding::Iso8859_8I, "ISO-8859-8", C1Gaps::Refused},
    {Encoding::Iso8859_10, "ISO-8859-10", C1Gaps::Refused},
    {Encoding::Iso8859_13, "ISO-8859-13", C1Gaps::Refused},
    {Encoding::Iso8859_14, "ISO-8859-14", C1Gaps::Refused},
    {Encoding::Iso8859_15, "ISO-8859-15", C1Gaps::Refused},
    {Encoding::Iso8859_16, "ISO-8859-16", C1Gaps::Refused},
    {Encoding::Koi8R, "KOI8-R", C1Gaps::Refused},
    {Encoding::Koi8U, "KOI8-U", C1Gaps::Refused},
    {Encoding::Macintosh, "MACINTOSH", C1Gaps::Refused},
    {Encoding::Windows874, "CP874", C1Gaps::Passed},
    {Encoding::Windows1250, "CP1250", C1Gaps::Passed},
    {Encoding::Windows1251, "CP1251", C1Gaps::Passed},
    {Encoding::Windows1252, "CP1252", C1Gaps::Passed},
    {Encoding::Windows1253, "CP1253", C1Gaps::Passed},
    {Encoding::Windows1254, "CP1254", C1Gaps::Passed},
    {Encoding::Windows1255, "CP1255", C1Gaps::Passed},
    {Encoding::Windows1256, "CP1256", C1Gaps::Passed},
    {Encoding::Windows1257, "CP1257", C1Gaps::Passed},
    {Encoding::Windows1258, "CP1258", C1Gaps::Passed},
    {Encoding::XMacCyrillic, "MAC-CYRILLIC", C1Gaps::Passed},
};

// Where the web's table differs from iconv's.
struct ByteFix {
  Encoding encoding;
  std::uint8_t byte;
  char16_t codePoint;
};

constexpr ByteFix kByteFixes[] = {
    // The web's KOI8-U is the variant with the Belarusian short U.
    {Encoding::Koi8U, 0xAE, u'\u045E'},
    {Encoding::Koi8U, 0xBE, u'\u040E'},
    // Apple's later table: the increment sign, and the logo in private use.
    {Encoding::Macintosh, 0xC6, u'\u2206'},
    {Encoding::Macintosh, 0xF0, u'\uF8FF'},
    // The Yiddish point, added to the code page after glibc's table.
    {Encoding::Windows1255, 0xCA, u'\u05BA'},
    // The euro sign took the place of the currency sign.
    {Encoding::XMacCyrillic, 0xFF, u'\u20AC'},
};

UpperHalf buildUpperHalf(const CodePage& page) {
  IconvLookup lookup(page.iconvCharset);
  UpperHalf table{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    const auto byte = static_cast<std::uint8_t>(0x80 + index);
    const char32_t codePoint = lookup.lookUpOne({byte});
    if (codePoint != 0 && codePoint < 0x10000) {
      table[index] = static_cast<char16_t>(codePoint);
    } else if (page.c1Gaps == C1Gaps::Passed && byte < 0xA0) {
      table[index] = byte;
    } else {
      table[index] = u'\uFFFD';
    }
  }
  for (const ByteFix& fix : kByteFixes) {
    if (fix.encoding == page.encoding) table[fix.byte - 0x80] = fix.codePoint;
  }
  return table;
}

constexpr std::size_t kEncodingCount = static_cast<std::size_t>(Encoding::XUserDefined) + 1;

const CodePage& codePageFor(Encoding encoding) {
  for (const CodePage& page : kCodePages) {
    if (page.encoding == encoding) return page;
  }
  throw automation::AutomationError::invalidArgument("not a single-byte encoding: " +
                                                     std::string(encodingName(encoding)));
}

// Each table is filled when its code page is first decoded.
const UpperHalf& upperHalfFor(Encoding encoding) {
  static std::array<std::once_flag, kEncodingCount> filled;
  static std::array<UpperHalf, kEncodingCount> tables;
  const auto slot = static_cast<std::size_t>(encoding);
  const CodePage& page = codePageFor(encoding);
  std::call_once(filled[slot], [&] { tables[slot] = buildUpperHalf(page); });
  return tables[slot];
}

}  // namespace

void decodeSingleByte(Bytes bytes, Encoding encoding, Utf8Output& output) {
  const UpperHalf& upper = upperHalfFor(encoding);
  output.reserve(bytes.size() + bytes.size() / 2);
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      output.appendAscii(byte);
    } else {
      output.append(upper[byte - 0x80]);
    }
  }
}

void decodeXUserDefined(Bytes bytes, Utf8Output& output) {
  output.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      output.appendAscii(byte);
    } else {
      // The upper half goes to private use, so binary data survives a round
      // trip through text.
      output.append(U'\uF780' + (byte - 0x80u));
    }
  }
}

}  // namespace tevrak::platform::internal
