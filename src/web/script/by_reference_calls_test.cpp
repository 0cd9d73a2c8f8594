/*
 * Checks the call rewriting as text in and text out, with no engine involved. A table pairs
 * scripts with their exact results, and an unchanged result means the call must be left alone. A
 * second test covers line breaks in and after an argument list.
 */
#include "by_reference_calls.h"

#include <gtest/gtest.h>

namespace tevrak::web::script {
namespace {

TEST(ByReferenceCalls, RewritesMemberCallsThatPassVariables) {
  struct Case {
    const char* script;
    const char* rewritten;
  };
  const Case cases[] = {
      {"o.getHTML(u, enc)", "o[__tevrakByRef(\"getHTML\",function(__v){u=__v},function(__v){enc=__v})](u, enc)"},
      {"o.m(\"x\", e)", "o[__tevrakByRef(\"m\",null,function(__v){e=__v})](\"x\", e)"},
      // Nothing to write back: left alone.
      {"o.m(1, \"a\", f(x), a.b)", "o.m(1, \"a\", f(x), a.b)"},
      {"o.m()", "o.m()"},
      {"f(a)", "f(a)"},
      {"o.m(this, null, undefined)", "o.m(this, null, undefined)"},
      // Calls inside arguments, and calls on results.
      {"a.b(c.d(e))", "a.b(c[__tevrakByRef(\"d\",function(__v){e=__v})](e))"},
      {"x.y(z).w(v)", "x[__tevrakByRef(\"y\",function(__v){z=__v})](z)[__tevrakByRef(\"w\",function(__v){v=__v})](v)"},
      // Strings, comments and regular expressions are not code.
      {"s = \"o.m(a)\"; // o.m(b)\n/* o.m(c) */ r = /o.m(d)/", "s = \"o.m(a)\"; // o.m(b)\n/* o.m(c) */ r = /o.m(d)/"},
      {"x = a / b; y = c.m(d) / 2", "x = a / b; y = c[__tevrakByRef(\"m\",function(__v){d=__v})](d) / 2"},
      {"1.5.toFixed(n)", "1.5[__tevrakByRef(\"toFixed\",function(__v){n=__v})](n)"},
      // Unclosed: left for the compiler to report.
      {"o.m(a", "o.m(a"},
  };
  // The script is printed with a failure because the rows have no other label; the check is
  // non-fatal, so the remaining rows still run.
  for (const Case& c : cases) EXPECT_EQ(passVariablesByReference(c.script), c.rewritten) << c.script;
}

TEST(ByReferenceCalls, KeepsLineBreaksWhereTheyWere) {
  std::string rewritten = passVariablesByReference("o.m(a,\n b)\nx");
  // One break lies between the arguments and one after the call. The edit replaces only ".m", so
  // both must survive.
  EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), '\n'), 2);
  EXPECT_TRUE(rewritten.ends_with("(a,\n b)\nx"));
}

}  // namespace
}  // namespace tevrak::web::script
