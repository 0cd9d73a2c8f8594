/*
 * Checks both directions between Variant and JSON: the exact text that variantToJson dumps for the
 * values tried, and the kind, bytes, bound or exception that variantFromJson gives for parsed
 * input.
 */
#include "tools/variant_json.h"

#include <gtest/gtest.h>

namespace tevrak::tools {
namespace {

using automation::Variant;
using automation::VariantArray;
using automation::VariantKind;
using Json = nlohmann::json;

TEST(VariantJsonTest, ToJson) {
  auto check = [](const Variant& value, const char* expected) { EXPECT_EQ(variantToJson(value).dump(), expected); };
  check(Variant(), "null");
  check(Variant::int16(-1), "-1");
  check(Variant::boolean(false), "false");
  check(Variant("错误"), "\"错误\"");
  // The bytes FF 00 61 in base64: the 6-bit groups 63, 48, 1 and 33 are written /, w, B and h.
  check(Variant(automation::ByteArray{0xFF, 0x00, 'a'}), "{\"bytes\":\"/wBh\"}");
  check(Variant(VariantArray()), "[]");
  check(Variant(VariantArray({Variant(), Variant(VariantArray({Variant("http://a/"), Variant("a")}))})),
        "[null,[\"http://a/\",\"a\"]]");
}

TEST(VariantJsonTest, FromJsonPicksTheNarrowestInteger) {
  EXPECT_EQ(variantFromJson(Json(1)).kind(), VariantKind::Int16);
  EXPECT_EQ(variantFromJson(Json(-32768)).kind(), VariantKind::Int16);
  // 40000 is above 32767, the largest 16-bit value, and 5000000000 is above 2147483647, the
  // largest 32-bit one, so each takes a wider kind.
  EXPECT_EQ(variantFromJson(Json(40000)).kind(), VariantKind::Int32);
  EXPECT_EQ(variantFromJson(Json(5000000000LL)).kind(), VariantKind::Double);
  const automation::Variant bytes = variantFromJson(Json::parse(R"({"bytes":"/wBh"})"));
  EXPECT_EQ(automation::ByteArray(bytes.asBytes().begin(), bytes.asBytes().end()), (automation::ByteArray{0xFF, 0, 'a'}));
  Variant array = variantFromJson(Json::parse(R"([1, "x", null])"));
  EXPECT_EQ(array.asArray().upperBound(), 2);
  EXPECT_THROW(variantFromJson(Json::parse(R"({"bytes":"*"})")), std::invalid_argument);
  EXPECT_THROW(variantFromJson(Json::parse(R"({"other":1})")), std::invalid_argument);
}

}  // namespace
}  // namespace tevrak::tools
