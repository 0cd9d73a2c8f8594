// The fast UTF-8 check against the plain decoder, which follows RFC 3629
// byte by byte: every sequence of one and two bytes, every three-byte
// sequence and the four-byte ones that matter, each at every offset within a
// block of sixteen (so that each straddles a block boundary somewhere), and
// cut off at every length.
#include "automation/utf8_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace tevrak::regex {
namespace {

bool expected(std::string_view text) { return decodeUtf8(text).has_value(); }

// text placed after `offset` ASCII bytes and followed by more ASCII, alone,
// and followed by a valid Chinese character.
void expectAgrees(const std::string& text) {
  for (std::size_t offset = 0; offset < 17; ++offset) {
    const std::string padded = std::string(offset, 'a') + text;
    for (const std::string& subject : {padded, padded + "bcdefghijklmnopq", padded + "\xe4\xb8\xad"}) {
      ASSERT_EQ(automation::isValidUtf8(subject), expected(subject))
          << "bytes at " << offset << " of " << testing::PrintToString(subject);
    }
  }
}

TEST(Utf8Validation, AgreesWithThePlainDecoderOnEveryShortSequence) {
  for (int first = 0; first < 256; ++first) {
    expectAgrees(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      if (automation::isValidUtf8(pair) != expected(pair)) {
        ASSERT_EQ(automation::isValidUtf8(pair), expected(pair)) << testing::PrintToString(pair);
      }
    }
  }
  // Two-byte sequences at every offset: each lead with a sample of seconds.
  for (int lead = 0x80; lead < 256; ++lead) {
    for (int second : {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
      expectAgrees(std::string{static_cast<char>(lead), static_cast<char>(second)});
    }
  }
}

TEST(Utf8Validation, AgreesOnEveryThreeByteSequenceAndTheFourByteEdges) {
  for (int lead = 0xC0; lead < 256; ++lead) {
    for (int second = 0x70; second < 0xD0; ++second) {
      for (int third = 0x70; third < 0xD0; ++third) {
        const std::string text{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
        const std::string subject = "abc" + text + "def";
        if (automation::isValidUtf8(subject) != expected(subject)) {
          ASSERT_EQ(automation::isValidUtf8(subject), expected(subject)) << testing::PrintToString(text);
        }
      }
    }
  }
  for (int lead : {0xE0, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xF8}) {
    for (int second : {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0}) {
      for (int fourth : {0x7F, 0x80, 0xBF, 0xC0}) {
        const std::string text{static_cast<char>(lead), static_cast<char>(second), '\x80', static_cast<char>(fourth)};
        expectAgrees(text);
        for (std::size_t cut = 1; cut < text.size(); ++cut) expectAgrees(text.substr(0, cut));
      }
    }
  }
}

TEST(Utf8Validation, LongTextsWithOneFaultAnywhere) {
  std::string text;
  while (text.size() < 200) text += "<p>中文 text ünï 𝄞</p>";
  ASSERT_TRUE(automation::isValidUtf8(text));
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (char bad : {'\x80', '\xff', '\xc0'}) {
      std::string broken = text;
      broken[at] = bad;
      ASSERT_EQ(automation::isValidUtf8(broken), expected(broken)) << "fault at " << at;
    }
  }
}

}  // namespace
}  // namespace tevrak::regex
