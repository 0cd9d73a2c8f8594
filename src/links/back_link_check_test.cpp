// wl end to end, against pages that a local server stands in for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/variant_coerce.h"
#include "fake_sites.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"

namespace tevrak::links {
namespace {

using automation::Variant;

// Spelled out here rather than shared with the implementation, so a change to either tag's markup
// fails these tests.
constexpr const char* kYes = R"(<img src="linkimg/y.gif" />)";
constexpr const char* kNo = R"(<img src="linkimg/n.gif" />)";

// Runs wl through the registered component on a bound page. Constructing sites_ points the HTTP
// proxy setting at the local server, and it is declared first so that this happens before the
// application exists.
class WlTest : public ::testing::Test {
 protected:
  // The runner lasts for this one call, so OnEndPage has run by the time the caller sees the
  // outcome, which holds its own values.
  host::CallOutcome wl(const Variant& dm, const std::string& u) {
    host::PageRunner page(application_, component::kProgId, host::Binding::Bound);
    return page.call("wl", {dm, Variant(u)});
  }

  // Folds an error into the returned text, so a comparison with a tag fails with the description
  // in view. Without an error, value is set and may be dereferenced.
  std::string tag(const Variant& dm, const std::string& u) {
    host::CallOutcome outcome = wl(dm, u);
    if (outcome.error) return "error: " + outcome.error->description();
    return automation::toText(*outcome.value);
  }

  FakeSites sites_;
  host::WebApplication application_;
};

TEST_F(WlTest, AnswersWhetherThePageMatches) {
  struct Case {
    const char* name;
    std::string page;
    Variant dm;
    const char* expected;
  };
  // The rows pin the pattern options: case is ignored, and ^ and $ also match at inner line
  // breaks. The pattern is not escaped, so the dot in mysite.test matches the X in mysiteXtest,
  // and an empty pattern matches whatever was fetched.
  const std::vector<Case> cases = {
      {"a link back", R"(<a href="http://www.mysite.test/">Mine</a>)", Variant("mysite.test"), kYes},
      {"the domain in other letter case", "Visit WWW.MYSITE.TEST today", Variant("mysite.test"), kYes},
      {"plain text without a link", "<p>mysite.test</p>", Variant("mysite.test"), kYes},
      {"a comment", "<!-- mysite.test -->", Variant("mysite.test"), kYes},
      {"no mention", R"(<a href="http://other.test/">Other</a>)", Variant("mysite.test"), kNo},
      {"the dots stand for any character", "mysiteXtest", Variant("mysite.test"), kYes},
      {"an empty pattern", "anything", Variant(""), kYes},
      {"an Empty pattern", "anything", Variant(), kYes},
      {"^ at the start of a later line", "first line\nmysite.test/", Variant("^mysite"), kYes},
      {"$ at the end of an earlier line", "mysite.test\nlast", Variant("test$"), kYes},
      {"^ not at a line start", "see mysite.test", Variant("^mysite"), kNo},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Registering the same address again replaces the page, so a row is tested against its own
    // markup.
    sites_.page("partner.test", "/links.html", row.page);
    EXPECT_EQ(tag(row.dm, "http://partner.test/links.html"), row.expected);
  }
}

TEST_F(WlTest, FetchesTheAddressAsGiven) {
  sites_.page("partner.test", "/friend/links.asp?page=2", "mysite.test");
  EXPECT_EQ(tag(Variant("mysite.test"), "http://partner.test/friend/links.asp?page=2"), kYes);
  // Comparing the whole list proves two things: the query string survives, and there is exactly
  // one request.
  EXPECT_EQ(sites_.requests(), std::vector<std::string>{"partner.test/friend/links.asp?page=2"});
}

// A reset connection raises no error from wl. The fetcher returns a text instead, so the answer
// depends on whether the pattern matches that text.
TEST_F(WlTest, FailedFetchTestsTheFailureText) {
  sites_.brokenPage("partner.test", "/");
  EXPECT_EQ(tag(Variant("mysite.test"), "http://partner.test/"), kNo);
  // The fetcher's failure text is what gets tested.
  EXPECT_EQ(tag(Variant(""), "http://partner.test/"), kYes);
  EXPECT_EQ(tag(Variant("错误"), "http://partner.test/"), kYes);
}

TEST_F(WlTest, BadPatternsFailWithTheEngineError) {
  // The length matters for the nested quantifier row alone: a run of x can be split between the
  // two x+ in a huge number of ways, and all fail for want of a final y or z. The malformed
  // patterns fail whatever the page holds.
  sites_.page("partner.test", "/", std::string(20000, 'x'));
  struct Case {
    const char* dm;
    bool (*expected)(automation::HResult);
  };
  // Accepts any code in the range of syntax errors, so the rows don't depend on which one the
  // engine picks.
  const auto isSyntax = [](automation::HResult code) {
    return code >= automation::code::kRegexSyntax && code <= automation::code::kRegexInvalidRange;
  };
  const auto isLimit = [](automation::HResult code) { return code == automation::code::kOutOfStackSpace; };
  const std::vector<Case> cases = {
      {"mysite(.test", isSyntax},
      {"mysite[.test", isSyntax},
      {"*mysite", isSyntax},
      // Nested quantifiers over a long run that never ends in "y" or "z"; a
      // class, so the engine cannot see at once that the match must fail.
      {"(x+x+)+[yz]", isLimit},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.dm);
    host::CallOutcome outcome = wl(Variant(row.dm), "http://partner.test/");
    // Asserted rather than expected, because the lines below dereference the error.
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.value);
    EXPECT_TRUE(row.expected(outcome.error->code()))
        << std::hex << outcome.error->code() << " " << outcome.error->description();
  }
}

}  // namespace
}  // namespace tevrak::links
