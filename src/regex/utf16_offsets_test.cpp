#include "regex/utf16_offsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevrak::regex {
namespace {

// ASCII, a two-byte, a three-byte and a four-byte character (which counts two).
const std::string kMixed = "a\u00e9\u4e2d\U0001F600b";

TEST(Utf16Length, CountsUnitsPerSequenceLength) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length(kMixed), 6u);
  EXPECT_EQ(utf16Length("\U0001F600\U0001F600"), 4u);
}

TEST(Utf16Offsets, ConvertsEveryBoundaryForwardAndBackward) {
  // Byte offsets of each character boundary and the UTF-16 offset there.
  const std::vector<std::pair<std::size_t, std::size_t>> boundaries = {{0, 0}, {1, 1},  {3, 2},
                                                                       {6, 3}, {10, 5}, {11, 6}};
  Utf16Offsets offsets(kMixed);
  for (const auto& [bytes, units] : boundaries) EXPECT_EQ(offsets.at(bytes), units) << bytes;
  for (auto it = boundaries.rbegin(); it != boundaries.rend(); ++it) {
    EXPECT_EQ(offsets.at(it->first), it->second) << it->first;
  }
  EXPECT_EQ(offsets.at(3), 2u);
  EXPECT_EQ(offsets.at(kMixed.size() + 5), 6u) << "an offset past the end is clamped";
}

}  // namespace
}  // namespace tevrak::regex
