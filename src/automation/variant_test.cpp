/*
 * Pins down how variants behave at a call boundary: references read and write the caller's
 * variable, exact accessors refuse other kinds, and narrowing to int64 rounds and checks its
 * range. The array tests cover missing bounds, resizing and copying by value. Where the kind of
 * error matters, a test catches it and looks at its code or description.
 */
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace tevrak::automation {
namespace {

TEST(VariantTest, ReferenceReadsThroughAndWritesBack) {
  Variant callerVariable("gb2312");
  Variant argument = Variant::reference(callerVariable);
  EXPECT_EQ(argument.ownKind(), VariantKind::Reference);
  EXPECT_EQ(argument.kind(), VariantKind::String);
  EXPECT_EQ(argument.asString(), "gb2312");

  argument.write(Variant("GBK"));
  EXPECT_EQ(callerVariable.asString(), "GBK");

  // A reference to a reference still lands in the first variable, and writing
  // a reference stores the value it refers to, never a dangling pointer.
  Variant nested = Variant::reference(argument);
  Variant other = Variant::int16(7);
  // Both sides are references here: nested leads to callerVariable, and the value leads to other.
  // The write must copy the 7, leaving callerVariable an Int16 and not a Reference.
  nested.write(Variant::reference(other));
  EXPECT_EQ(callerVariable.kind(), VariantKind::Int16);
  EXPECT_EQ(callerVariable.asInt16(), 7);
}

TEST(VariantTest, ExactAccessorsRejectOtherKinds) {
  EXPECT_THROW(Variant("1").asInt16(), AutomationError);
  EXPECT_THROW(Variant::int16(1).asString(), AutomationError);
  EXPECT_THROW(Variant().asArray(), AutomationError);
  EXPECT_FALSE(Variant().asObject());
  // EXPECT_THROW checks only the exception type, so the error is caught by hand to tell
  // object-required from type-mismatch.
  try {
    Variant("x").asObject();
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kObjectRequired);
  }
}

// The largest int64 is not a double: (double)INT64_MAX is 2^63, one past it.
TEST(VariantTest, AsInt64HoldsEveryDoubleInRangeAndRefusesTwoToTheSixtyThree) {
  // The halves show rounding to even: 2.5 goes down to 2 and 3.5 up to 4.
  const std::pair<double, std::int64_t> accepted[] = {
      {0.0, 0},
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& [value, expected] : accepted) EXPECT_EQ(Variant::number(value).asInt64(), expected) << value;
  // The third value is the next double below -2^63, where neighbouring doubles lie 2048 apart, so
  // it is the nearest miss on the negative side.
  const double refused[] = {9223372036854775808.0,
                            1e300,
                            -9223372036854777856.0,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double value : refused) {
    try {
      Variant::number(value).asInt64();
      ADD_FAILURE() << "accepted " << value;
    } catch (const AutomationError& error) {
      // Overflow carries the type-mismatch code, so only the description sets it apart.
      EXPECT_EQ(error.description(), "Overflow") << value;
    }
  }
}

TEST(VariantArrayTest, BoundsAndTheArrayWithoutBounds) {
  VariantArray none;
  EXPECT_FALSE(none.hasBounds());
  EXPECT_THROW((void)none.upperBound(), AutomationError);
  EXPECT_THROW((void)none.at(0), AutomationError);

  VariantArray entries;
  // The first resize gives bounds to an array that had none and makes two Empty elements; the
  // second adds a third and must keep the text at index 1.
  entries.resizePreserving(1);
  entries.at(1) = Variant("first");
  entries.resizePreserving(2);
  EXPECT_EQ(entries.lowerBound(), 0);
  EXPECT_EQ(entries.upperBound(), 2);
  EXPECT_TRUE(entries.at(0).isEmpty());
  EXPECT_EQ(entries.at(1).asString(), "first");
  try {
    (void)entries.at(3);
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kSubscriptOutOfRange);
  }
}

TEST(VariantArrayTest, ArraysCopyByValue) {
  Variant original(VariantArray({Variant("a")}));
  Variant copy = original;
  // The change goes through the copy's own vector, so the original must still hold "a".
  copy.asArray().at(0) = Variant("b");
  EXPECT_EQ(original.asArray().at(0).asString(), "a");
}

}  // namespace
}  // namespace tevrak::automation
