/*
 * Checks that compile-time and run-time parsing agree, that formatting gives upper case, and that
 * malformed text is refused.
 */
#include "automation/guid.h"

#include <gtest/gtest.h>

namespace tevrak::automation {
namespace {

TEST(GuidTest, RoundTripsAndRejectsMalformedText) {
  constexpr Guid kId = makeGuid("{00020400-0000-0000-c000-000000000046}");
  EXPECT_EQ(formatGuid(kId), "{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(parseGuid(formatGuid(kId)), kId);
  EXPECT_EQ(parseGuid("00020400-0000-0000-C000-000000000046"), kId);
  // These fail by length (0, 2 and 37 characters), by an x in place of a dash, and by the digit G.
  for (const char* bad : {"", "{}", "{00020400-0000-0000-C000-00000000004}", "{00020400x0000-0000-C000-000000000046}",
                          "{0002040G-0000-0000-C000-000000000046}"}) {
    EXPECT_FALSE(parseGuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace tevrak::automation
