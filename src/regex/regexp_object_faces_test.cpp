// The RegExp object's two faces: by name (Execute and the collections it
// hands out) and early-bound (regex/early_regexp.h) give the same matches,
// the same groups and the same failures, whatever the flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "regex/early_regexp.h"
#include "regex/regexp_client.h"

namespace tevrak::regex {
namespace {

using automation::Variant;

// One row of the agreement table. Rows fill the fields by position and three flags sit side by
// side, so a new field or a changed order must be carried through each row.
struct Case {
  const char* pattern;
  bool ignoreCase;
  bool global;
  bool multiLine;
  std::string subject;
};

// The common form both faces are reduced to before they are compared. Offsets are not part of it,
// so equality means the same texts in the same order.
struct SeenMatch {
  std::string value;
  std::vector<std::string> groups;  // a group that took no part is ""
  bool operator==(const SeenMatch&) const = default;
};

// Reads everything through the automation collections: Count bounds each loop and Item takes a
// zero-based index, passed as a 32-bit integer.
std::vector<SeenMatch> byName(const automation::Ref<automation::IDispatch>& regExp, const std::string& subject) {
  const Variant matches = automation::callMethod(regExp, "Execute", subject);
  std::vector<SeenMatch> seen;
  const auto count = automation::getProperty(matches.asObject(), "Count").asInt64();
  for (std::int64_t i = 0; i < count; ++i) {
    const Variant match = automation::callMethod(matches.asObject(), "Item", Variant::int32(static_cast<int>(i)));
    SeenMatch one{automation::toText(automation::getProperty(match.asObject(), "Value")), {}};
    const Variant groups = automation::getProperty(match.asObject(), "SubMatches");
    const auto groupCount = automation::getProperty(groups.asObject(), "Count").asInt64();
    for (std::int64_t g = 0; g < groupCount; ++g) {
      one.groups.push_back(
          automation::toText(automation::callMethod(groups.asObject(), "Item", Variant::int32(static_cast<int>(g)))));
    }
    seen.push_back(std::move(one));
  }
  return seen;
}

// The ranges in match are resolved against subject, so it must be the text that was searched. An
// unset group becomes "" here: "a(b)?" on "a ab a" gives a with "", ab with "b", then a with "".
SeenMatch seenOf(const Match& match, const std::string& subject) {
  SeenMatch one{std::string(match.whole.in(subject)), {}};
  for (std::size_t g = 0; g < match.groups.size(); ++g) {
    one.groups.emplace_back(subMatch(match, g, Subject(subject)).value_or(Subject("")).text());
  }
  return one;
}

TEST(RegExpObjectFacesTest, EarlyBoundMatchesAgreeWithExecuteByName) {
  const Case cases[] = {
      {"charset=(.+)", true, true, false, "text/html; CHARSET=gbk"},
      {"charset=([^><\"']+)", true, true, true, "<meta charset=utf-8>\n<meta content='x; charset=gbk'>"},
      {"a(b)?", false, true, false, "a ab a"},  // a group that takes no part
      {"x*", false, true, false, "axxb"},       // empty matches between the others
      {"^\\w+$", false, true, true, "one\ntwo\r\nthree"},
      {"\xE4\xB8\xAD(\xE6\x96\x87)", false, false, false, "\xE4\xB8\xAD\xE6\x96\x87, \xE4\xB8\xAD\xE6\x96\x87"},
      {"nothing", false, true, false, "abc"},
      {"(a)|(b)", false, true, false, "ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto regExp = createRegExp();
    automation::putProperty(regExp, "IgnoreCase", Variant::boolean(c.ignoreCase));
    automation::putProperty(regExp, "Global", Variant::boolean(c.global));
    automation::putProperty(regExp, "MultiLine", Variant::boolean(c.multiLine));
    automation::putProperty(regExp, "Pattern", c.pattern);
    const std::vector<SeenMatch> expected = byName(regExp, c.subject);

    EarlyRegExp early(regExp);
    std::vector<SeenMatch> seen;
    for (const Match& match : early.execute(c.subject)) seen.push_back(seenOf(match, c.subject));
    EXPECT_EQ(seen, expected);

    const std::optional<Match> first = early.firstMatch(c.subject);
    ASSERT_EQ(first.has_value(), !expected.empty());
    if (first) {
      EXPECT_EQ(seenOf(*first, c.subject), expected.front());
    }
  }
}

TEST(RegExpObjectFacesTest, AFaultyPatternFailsAlikeOnBothFaces) {
  const auto regExp = createRegExp();
  // This put must succeed: compilation waits for the first search, and an exception here would
  // escape the test.
  automation::putProperty(regExp, "Pattern", "a(");
  // A placeholder that is never compared, since FAIL returns from the test when Execute does not
  // throw.
  automation::AutomationError byNameError = automation::AutomationError::failure("none");
  try {
    automation::callMethod(regExp, "Execute", "a");
    FAIL() << "Execute compiled a(";
  } catch (const automation::AutomationError& error) {
    byNameError = error;
  }
  EarlyRegExp early(regExp);
  // The unary plus turns both lambdas into the same function pointer type, which the braced list
  // needs to deduce its element type.
  for (auto call : {+[](EarlyRegExp& r) { r.firstMatch("a"); }, +[](EarlyRegExp& r) { r.execute("a"); }}) {
    try {
      call(early);
      // Unlike FAIL, this does not return, so the second call is still tried.
      ADD_FAILURE() << "the early-bound face compiled a(";
    } catch (const automation::AutomationError& error) {
      EXPECT_EQ(error.code(), byNameError.code());
      EXPECT_EQ(error.description(), byNameError.description());
    }
  }
}

}  // namespace
}  // namespace tevrak::regex
