/*
 * Checks the coercions with small tables of variants and expected results, and checks that values
 * without a conversion throw. The first three tests cover text, Boolean and loose equality, and
 * the last covers the string helpers.
 */
#include "automation/variant_coerce.h"

#include <gtest/gtest.h>

namespace tevrak::automation {
namespace {

TEST(VariantCoerceTest, ToText) {
  auto check = [](const Variant& value, const char* expected) { EXPECT_EQ(toText(value), expected); };
  check(Variant(), "");
  check(Variant::int16(-1), "-1");
  check(Variant::int32(404), "404");
  check(Variant::number(2.5), "2.5");
  check(Variant::boolean(true), "True");
  check(Variant("找到"), "找到");
  EXPECT_THROW(toText(Variant(VariantArray())), AutomationError);
  EXPECT_THROW(toText(Variant(ByteArray{1})), AutomationError);
}

TEST(VariantCoerceTest, ToBoolean) {
  // The streamed toText() runs only when a check fails, but it throws for arrays and byte arrays,
  // so such values cannot be reported by this helper.
  auto check = [](const Variant& value, bool expected) { EXPECT_EQ(toBoolean(value), expected) << toText(value); };
  check(Variant(), false);
  check(Variant::int16(1), true);
  check(Variant::int16(0), false);
  check(Variant::number(0.5), true);
  check(Variant("TRUE"), true);
  check(Variant("false"), false);
  check(Variant("-1"), true);
  // The text is neither of the two words nor a number, so it reaches the final throw.
  EXPECT_THROW(toBoolean(Variant("yes")), AutomationError);
}

TEST(VariantCoerceTest, LooseEquality) {
  struct Case {
    Variant left, right;
    bool equal;
  };
  const Case cases[] = {
      {Variant(), Variant::int16(0), true},
      {Variant(), Variant::int16(1), false},
      {Variant(), Variant(""), true},
      {Variant::int16(1), Variant::int32(1), true},
      {Variant::int16(1), Variant::number(1.0), true},
      {Variant::int16(1), Variant("1"), false},
      {Variant("a"), Variant("A"), false},
      {Variant::boolean(true), Variant::int16(-1), true},
  };
  // Each pair is compared in both orders, since looselyEquals() tests its left and right kinds
  // separately and must give a symmetric answer.
  for (const Case& c : cases) {
    EXPECT_EQ(looselyEquals(c.left, c.right), c.equal) << toText(c.left) << " = " << toText(c.right);
    EXPECT_EQ(looselyEquals(c.right, c.left), c.equal);
  }
  // Int16 is number-like but an array is not, so no branch accepts the pair.
  EXPECT_THROW(looselyEquals(Variant(VariantArray()), Variant::int16(1)), AutomationError);
}

TEST(VariantCoerceTest, TextHelpers) {
  EXPECT_EQ(concatenate(Variant("HTTPstatus:"), Variant::int32(404)), "HTTPstatus:404");
  // Only the ASCII letters change; the bytes of the non-ASCII letter must come through intact.
  EXPECT_EQ(toLowerAscii("UTF-8 Ä"), "utf-8 Ä");
  EXPECT_TRUE(containsText(",a.com,b.com", "a.com"));
  EXPECT_TRUE(containsText(",www.a.com", "a.com"));  // a plain substring test
  EXPECT_FALSE(containsText(",A.com", "a.com"));
  EXPECT_EQ(replaceAll("1,234,567", ",", ""), "1234567");
  EXPECT_EQ(replaceAll("a\"b\"", "\"", "&quot;"), "a&quot;b&quot;");
}

}  // namespace
}  // namespace tevrak::automation
