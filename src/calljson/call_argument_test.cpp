#include "calljson/call_argument.h"

#include <gtest/gtest.h>

namespace tevrak::calljson {
namespace {

using automation::VariantKind;

TEST(CallArgumentTest, Forms) {
  EXPECT_EQ(parseCallArgument("example.com").asString(), "example.com");
  EXPECT_EQ(parseCallArgument("@@x").asString(), "@x");
  EXPECT_EQ(parseCallArgument("::int:1").asString(), ":int:1");
  EXPECT_EQ(parseCallArgument(":empty").kind(), VariantKind::Empty);
  EXPECT_EQ(parseCallArgument(":int:-5").asInt16(), -5);
  EXPECT_EQ(parseCallArgument("").asString(), "");
}

TEST(CallArgumentTest, InvalidForms) {
  for (const char* bad : {":int:", ":int:70000", ":int:1x", ":nothing", "@/nonexistent/file"})
    EXPECT_THROW(parseCallArgument(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace tevrak::calljson
