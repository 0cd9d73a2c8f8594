/*
 * Feeds hand-built variants to readStatusPair and checks the PageFetch that comes back, with no
 * server or script involved. The tests split the input in three: well-formed pairs with an integer
 * flag, values that are not pairs, and pairs whose flag is a double at or beyond the edge of the
 * integers.
 */
#include "audit/status_pair_reading.h"

#include <gtest/gtest.h>

#include <limits>

namespace tevrak::audit {
namespace {

using automation::Variant;
using automation::VariantArray;

Variant pair(std::int16_t flag, const char* text) {
  return Variant(VariantArray({Variant::int16(flag), Variant(text)}));
}

TEST(StatusPairReadingTest, TheShapesOfGetHtml2) {
  struct Case {
    Variant value;
    FetchOutcome outcome;
    std::optional<int> status;
    std::string pageText;
    std::optional<std::string> failure;
  };
  // The 500 case shows that only the first separator is cut off: the page keeps its own
  // "<br/><br/>". The last two cases lack a number or the separator, so their whole text comes
  // back as the failure.
  const Case cases[] = {
      {pair(0, "<p>page</p>"), FetchOutcome::Page, 200, "<p>page</p>", std::nullopt},
      {pair(0, ""), FetchOutcome::Page, 200, "", std::nullopt},
      {pair(1, "HTTPstatus:404<br/><br/><p>gone</p>"), FetchOutcome::Page, 404, "<p>gone</p>", std::nullopt},
      {pair(1, "HTTPstatus:302<br/><br/>"), FetchOutcome::Page, 302, "", std::nullopt},
      {pair(1, "HTTPstatus:500<br/><br/>a<br/><br/>b"), FetchOutcome::Page, 500, "a<br/><br/>b", std::nullopt},
      {pair(1, "The connection with the server was reset"), FetchOutcome::RequestFailed, std::nullopt, "",
       "The connection with the server was reset"},
      // Only the exact prefix is a status.
      {pair(1, "HTTPstatus:abc<br/><br/>x"), FetchOutcome::RequestFailed, std::nullopt, "",
       "HTTPstatus:abc<br/><br/>x"},
      {pair(1, "HTTPstatus:404 page"), FetchOutcome::RequestFailed, std::nullopt, "", "HTTPstatus:404 page"},
  };
  for (const Case& c : cases) {
    const PageFetch fetch = readStatusPair(c.value);
    EXPECT_EQ(fetch.outcome, c.outcome) << c.value.asArray().at(1).asString();
    EXPECT_EQ(fetch.httpStatus, c.status) << c.value.asArray().at(1).asString();
    EXPECT_EQ(fetch.pageText, c.pageText);
    EXPECT_EQ(fetch.failure, c.failure);
  }
}

TEST(StatusPairReadingTest, OtherValuesAreUndecodableFetches) {
  // In turn: Empty, no array, an array with no elements, one element too few, and a flag that is
  // the text "0" and not a number.
  for (const Variant& value :
       {Variant(), Variant("text"), Variant(VariantArray()), Variant(VariantArray({Variant::int16(0)})),
        Variant(VariantArray({Variant("0"), Variant("x")}))}) {
    const PageFetch fetch = readStatusPair(value);
    EXPECT_EQ(fetch.outcome, FetchOutcome::Undecodable);
    EXPECT_TRUE(fetch.failure.has_value());
    EXPECT_FALSE(fetch.httpStatus.has_value());
  }
}

// Documented never to throw; a flag too large for an integer threw "Overflow".
TEST(StatusPairReadingTest, AnyNumberIsAFlagWithoutThrowing) {
  // 9223372036854775808.0 is 2^63, one more than a signed 64-bit integer holds. NaN compares
  // unequal to 0, so it counts as a set flag like the others.
  for (double flag : {1e300, -1e300, 9223372036854775808.0, std::numeric_limits<double>::quiet_NaN()}) {
    const PageFetch fetch = readStatusPair(Variant(VariantArray({Variant::number(flag), Variant("x")})));
    EXPECT_EQ(fetch.outcome, FetchOutcome::RequestFailed) << flag;
    EXPECT_EQ(fetch.failure, "x") << flag;
  }
  // A zero flag held as a double must still mean a page, just as the Int16 zero does.
  EXPECT_EQ(readStatusPair(Variant(VariantArray({Variant::number(0.0), Variant("page")}))).pageText, "page");
}

}  // namespace
}  // namespace tevrak::audit
