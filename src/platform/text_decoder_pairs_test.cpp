// Every lead byte followed by every trail byte, in each East Asian encoding,
// against the web's decoders over the standard's index tables:
// testdata/byte_pairs_expected.js writes the expected hashes (one per lead
// byte) that testdata/byte_pairs_expected.json keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/text_decoder.h"

namespace tevrak::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Throws when the table can't be found, so that the tests fail and aren't skipped. The file is
// read anew on each call.
nlohmann::json expectedHashes() {
  const char* source = std::getenv("TEVRAK_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("TEVRAK_SOURCE_DIR is not set (run the test through ctest)");
  std::ifstream file(std::filesystem::path(source) / "src/platform/testdata/byte_pairs_expected.json");
  if (!file) throw std::runtime_error("cannot read byte_pairs_expected.json");
  return nlohmann::json::parse(file);
}

// The generator's hash: 64-bit FNV-1a over each case's UTF-8 output
// followed by 0xFF, which UTF-8 never holds.
class CaseHash {
 public:
  // The end marker keeps the bounds between cases in the hash: "A" then "" adds 41 FF FF, while ""
  // then "A" adds FF 41 FF. The order of the calls counts too, so the loops below must run in the
  // generator's order.
  void addCase(const std::string& output) {
    for (char c : output) add(static_cast<std::uint8_t>(c));
    add(0xFF);
  }
  std::string hex() const {
    // Room for 16 digits and the closing null; the zero padding keeps the width fixed for the
    // string comparison.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  // The multiplication wraps modulo 2^64, which unsigned arithmetic defines and the hash relies
  // on.
  void add(std::uint8_t byte) { value_ = (value_ ^ byte) * 0x100000001b3ULL; }
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// Gives the two small hex digits used in the table's keys. The value must be at most 0xFF, since
// the buffer has no room for a third digit.
std::string hexByte(unsigned byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

TEST(TextDecoderPairsTest, EveryLeadAndTrailDecodesAsTheWebDoes) {
  // Held in a variable because items() refers to the object it walks, which must outlive the loop.
  const nlohmann::json expected = expectedHashes();
  for (const auto& [label, hashes] : expected.at("pairs").items()) {
    const auto encoding = encodingForLabel(label);
    ASSERT_TRUE(encoding) << label;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      CaseHash hash;
      // Trails that can't complete a pair are included, so the hash also covers how errors are
      // replaced and which bytes are read again. A mismatch names the lead byte but not the trail.
      for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
        const Bytes bytes{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
        hash.addCase(decodeText(bytes, *encoding));
      }
      EXPECT_EQ(hash.hex(), hashes.at(hexByte(lead)).get<std::string>()) << label << " lead byte " << hexByte(lead);
    }
  }
}

TEST(TextDecoderPairsTest, EucJpThreeByteFormDecodesAsTheWebDoes) {
  // Copies the one table out before the temporary holding the whole file is gone.
  const nlohmann::json expected = expectedHashes().at("eucJpJis0212");
  for (unsigned row = 0xA1; row <= 0xFE; ++row) {
    CaseHash hash;
    for (unsigned cell = 0x00; cell <= 0xFF; ++cell) {
      // The lead 0x8F opens the three-byte form. Cells run over all 256 values, so broken endings
      // are hashed with the valid ones.
      const Bytes bytes{0x8F, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(cell)};
      hash.addCase(decodeText(bytes, Encoding::EucJp));
    }
    EXPECT_EQ(hash.hex(), expected.at(hexByte(row)).get<std::string>()) << "8f " << hexByte(row);
  }
}

// Makes 4 x 10 = 40 hashes, each over 256 x 10 = 2560 sequences, under keys of the first two
// bytes, such as "8130". The third byte takes every value, good or bad, while the fourth stays
// within the digits 0x30 to 0x39.
TEST(TextDecoderPairsTest, Gb18030FourByteFormDecodesAsTheWebDoes) {
  const nlohmann::json expected = expectedHashes().at("gb18030FourByte");
  for (unsigned first = 0x81; first <= 0x84; ++first) {
    for (unsigned second = 0x30; second <= 0x39; ++second) {
      CaseHash hash;
      for (unsigned third = 0x00; third <= 0xFF; ++third) {
        for (unsigned fourth = 0x30; fourth <= 0x39; ++fourth) {
          const Bytes bytes{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second),
                            static_cast<std::uint8_t>(third), static_cast<std::uint8_t>(fourth)};
          hash.addCase(decodeText(bytes, Encoding::Gb18030));
        }
      }
      const std::string key = hexByte(first) + hexByte(second);
      EXPECT_EQ(hash.hex(), expected.at(key).get<std::string>()) << key;
    }
  }
}

}  // namespace
}  // namespace tevrak::platform
