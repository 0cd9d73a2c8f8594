#include "calljson/variant_json.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automation/json_text.h"

namespace tevrak::calljson {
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
  check(Variant(automation::ByteArray{0xFF, 0x00, 'a'}), "{\"bytes\":\"/wBh\"}");
  check(Variant(VariantArray()), "[]");
  check(Variant(VariantArray({Variant(), Variant(VariantArray({Variant("http://a/"), Variant("a")}))})),
        "[null,[\"http://a/\",\"a\"]]");
}

// The streamed form must be byte for byte the JSON value's dump.
TEST(VariantJsonTest, WrittenJsonIsTheDumpOfTheJsonValue) {
  const Variant values[] = {
      Variant(),
      Variant::int16(-7),
      Variant::int32(100000),
      Variant::number(0.1),
      Variant::number(1e300),
      Variant::boolean(true),
      Variant(""),
      Variant(std::string("quote\" backslash\\ controls\b\f\n\r\t\x01\x1b\x7f nul\0end", 42)),
      Variant("\xE9\x94\x99\xE8\xAF\xAF \xE2\x80\xAE"),
      Variant(std::string("not UTF-8: \xFF\xC3")),
      Variant(automation::ByteArray{0xFF, 0x00, 'a'}),
      Variant(VariantArray()),
      Variant(VariantArray({Variant("a\"b"), Variant(VariantArray({Variant::int16(1), Variant()}))})),
  };
  for (const Variant& value : values) {
    std::ostringstream written;
    writeVariantJson(written, value);
    EXPECT_EQ(written.str(), automation::jsonText(variantToJson(value)));
  }
}

TEST(VariantJsonTest, FromJsonPicksTheNarrowestInteger) {
  EXPECT_EQ(variantFromJson(Json(1)).kind(), VariantKind::Int16);
  EXPECT_EQ(variantFromJson(Json(-32768)).kind(), VariantKind::Int16);
  EXPECT_EQ(variantFromJson(Json(40000)).kind(), VariantKind::Int32);
  EXPECT_EQ(variantFromJson(Json(5000000000LL)).kind(), VariantKind::Double);
  const automation::Variant bytes = variantFromJson(Json::parse(R"({"bytes":"/wBh"})"));
  EXPECT_EQ(automation::ByteArray(bytes.asBytes().begin(), bytes.asBytes().end()),
            (automation::ByteArray{0xFF, 0, 'a'}));
  Variant array = variantFromJson(Json::parse(R"([1, "x", null])"));
  EXPECT_EQ(array.asArray().upperBound(), 2);
  EXPECT_THROW(variantFromJson(Json::parse(R"({"bytes":"*"})")), std::invalid_argument);
  EXPECT_THROW(variantFromJson(Json::parse(R"({"other":1})")), std::invalid_argument);
}

}  // namespace
}  // namespace tevrak::calljson
