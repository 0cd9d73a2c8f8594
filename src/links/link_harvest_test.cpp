// getLinks end to end: the component created through the registry, bound to
// a page, fetching from partner sites that a local server stands in for.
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
using automation::VariantArray;
using automation::VariantKind;

// An entry as the tests compare it: both parts must be equal byte for byte, case included.
struct Link {
  std::string address;
  std::string text;
  bool operator==(const Link&) const = default;
};

// Lets gtest print the address and text of links when a comparison of them fails.
std::ostream& operator<<(std::ostream& out, const Link& link) {
  return out << "(" << link.address << " | " << link.text << ")";
}

// The three shapes of a result: count -1 with a single empty string as entries, count 0 with an
// entries array without bounds, and a positive count with the links from index 1 on.
enum class Outcome { NoLinkFound, NoneAccepted, Listed };

struct Harvest {
  Outcome outcome = Outcome::NoLinkFound;
  std::vector<Link> links;
};

// Reads a getLinks result and checks the shape that each of its three cases
// promises, whatever the case at hand.
Harvest readHarvest(const Variant& result) {
  // The checks here are EXPECT and not ASSERT, because a fatal assertion can stand only in a
  // function that returns void.
  Harvest harvest;
  const VariantArray& parts = result.asArray();
  EXPECT_EQ(parts.upperBound(), 2);
  const VariantArray& entries = parts.at(0).asArray();
  const Variant& count = parts.at(1);
  const Variant& groups = parts.at(2);
  EXPECT_EQ(count.kind(), VariantKind::Int16);
  EXPECT_EQ(groups.kind(), VariantKind::Int16);
  // Tested before the other two cases, which ask the entries for their upper bound and elements.
  if (!entries.hasBounds()) {
    harvest.outcome = Outcome::NoneAccepted;
    // The harvest's index starts at 1 and the count is one less, so nothing accepted gives 0,
    // apart from the -1 of a page without a link match.
    EXPECT_EQ(count.asInt16(), 0);
    EXPECT_EQ(groups.asInt16(), 1);
    return harvest;
  }
  if (count.asInt16() == -1) {
    EXPECT_EQ(entries.upperBound(), 0);
    EXPECT_EQ(entries.at(0).kind(), VariantKind::String);
    EXPECT_EQ(automation::toText(entries.at(0)), "");
    EXPECT_EQ(groups.asInt16(), 1);
    return harvest;
  }
  harvest.outcome = Outcome::Listed;
  // Slot 0 is counted by the bound but holds no link: three links fill slots 1 to 3, so the bound
  // equals the count.
  EXPECT_EQ(entries.upperBound(), count.asInt16());
  EXPECT_TRUE(entries.at(0).isEmpty());
  // The counter starts at 1 and rises with every tenth accepted link: 9 links give 1, 10 give 2,
  // and 20 give 3.
  EXPECT_EQ(groups.asInt16(), 1 + count.asInt16() / 10);
  for (long i = 1; i <= entries.upperBound(); ++i) {
    const VariantArray& entry = entries.at(i).asArray();
    EXPECT_EQ(entry.upperBound(), 1);
    // Both parts must be strings even when nothing is left of the text: an anchor that holds only
    // an image gives an empty string, not an Empty value.
    EXPECT_EQ(entry.at(0).kind(), VariantKind::String);
    EXPECT_EQ(entry.at(1).kind(), VariantKind::String);
    harvest.links.push_back({entry.at(0).asString(), entry.at(1).asString()});
  }
  return harvest;
}

std::string anchor(const std::string& address, const std::string& text) {
  return "<a href=\"" + address + "\">" + text + "</a>\n";
}

// Each test gets its own sites and application. A test first registers the page for a domain, then
// calls getLinks, which fetches it from there; registering the same address again replaces the
// page.
class GetLinksTest : public ::testing::Test {
 protected:
  // Gives the raw outcome, for tests that expect an error or look at the parts themselves. Each
  // call makes a new PageRunner on the shared application.
  host::CallOutcome getLinks(const std::string& dm) {
    host::PageRunner page(application_, component::kProgId, host::Binding::Bound);
    return page.call("getLinks", {Variant(dm)});
  }

  Harvest harvest(const std::string& dm) {
    host::CallOutcome outcome = getLinks(dm);
    // The default Harvest returned below looks like the no-link case, so this recorded failure is
    // what tells a failed call from a page without links.
    if (outcome.error) ADD_FAILURE() << "getLinks failed: " << outcome.error->description();
    if (!outcome.value) return {};
    return readHarvest(*outcome.value);
  }

  FakeSites sites_;
  host::WebApplication application_;
};

// One row: the domain passed as dm, the page served as its home page, and the result expected from
// it.
struct FilterCase {
  const char* name;
  std::string dm;
  std::string html;
  Outcome outcome;
  std::vector<Link> links;
};

// The exclusion pattern ignores case and may match anywhere in a host, so MY-SITE.TEST and
// notmysite.test.cn are dropped. The search in the taken hosts respects case, so partner.test and
// PARTNER.test both stay.
TEST_F(GetLinksTest, HarvestsAndFiltersAsThePatternsDefine) {
  const std::vector<FilterCase> cases = {
      {"relative links only",
       "mysite.test",
       anchor("/about.html", "About") + anchor("partners.html", "Partners"),
       Outcome::NoLinkFound,
       {}},
      {"absolute links of another scheme only",
       "mysite.test",
       anchor("https://secure.test/", "Secure") + anchor("ftp://files.test/", "Files"),
       Outcome::NoLinkFound,
       {}},
      {"own hosts and listed domains only",
       "mysite.test",
       anchor("http://mysite.test/", "Home") + anchor("http://www.mysite.test/x", "Sub") +
           anchor("http://beian.miit.gov.cn/", "filing") + anchor("http://www.google.com.hk/", "G") +
           anchor("http://www.google.cn/", "G cn") + anchor("http://www.baidu.com/s?wd=x", "B") +
           anchor("http://www.cnzz.com/stat", "counter") + anchor("http://js.users.51.la/1.js", "counter 2"),
       Outcome::NoneAccepted,
       {}},
      {"a longer foreign domain that holds dm is dropped",
       "mysite.test",
       anchor("http://notmysite.test.cn/", "Near") + anchor("http://partner.test/", "Partner"),
       Outcome::Listed,
       {{"http://partner.test/", "Partner"}}},
      {"the dots of dm are escaped",
       "my.site",
       anchor("http://myxsite.test/", "Lookalike") + anchor("http://www.my.site/", "Own"),
       Outcome::Listed,
       {{"http://myxsite.test/", "Lookalike"}}},
      {"a hyphenated dm drops its own hosts",
       "my-site.test",
       anchor("http://www.my-site.test/", "Own") + anchor("http://MY-SITE.TEST/", "Own caps") +
           anchor("http://other-site.test/", "Other"),
       Outcome::Listed,
       {{"http://other-site.test/", "Other"}}},
      {"a dm with a subdomain keeps the bare domain",
       "www.mysite.test",
       anchor("http://www.mysite.test/x", "Own") + anchor("http://mysite.test/", "Bare"),
       Outcome::Listed,
       {{"http://mysite.test/", "Bare"}}},
      {"several links to one host keep the first",
       "mysite.test",
       anchor("http://partner.test/a", "First") + anchor("http://partner.test/b", "Second"),
       Outcome::Listed,
       {{"http://partner.test/a", "First"}}},
      {"a host inside an earlier host is taken",
       "mysite.test",
       anchor("http://www.partner.test/", "Sub") + anchor("http://partner.test/", "Bare"),
       Outcome::Listed,
       {{"http://www.partner.test/", "Sub"}}},
      {"the opposite order keeps both",
       "mysite.test",
       anchor("http://partner.test/", "Bare") + anchor("http://www.partner.test/", "Sub"),
       Outcome::Listed,
       {{"http://partner.test/", "Bare"}, {"http://www.partner.test/", "Sub"}}},
      {"hosts differing in case are both kept",
       "mysite.test",
       anchor("http://partner.test/", "Lower") + anchor("http://PARTNER.test/", "Upper"),
       Outcome::Listed,
       {{"http://partner.test/", "Lower"}, {"http://PARTNER.test/", "Upper"}}},
      {"the host keeps its port",
       "mysite.test",
       anchor("http://partner.test:8080/", "One") + anchor("http://partner.test:8081/", "Two"),
       Outcome::Listed,
       {{"http://partner.test:8080/", "One"}, {"http://partner.test:8081/", "Two"}}},
      {"user info belongs to the host",
       "mysite.test",
       anchor("http://user:pw@partner.test/", "With user") + anchor("http://partner.test/", "Plain"),
       Outcome::Listed,
       {{"http://user:pw@partner.test/", "With user"}}},
      {"markup in the anchor goes, its text stays",
       "mysite.test",
       anchor("http://bold.test/", "<b>Bold</b> words") + anchor("http://image.test/", "<img src=\"i.png\">") +
           anchor("http://spaced.test/", " A &amp; B\n line "),
       Outcome::Listed,
       {{"http://bold.test/", "Bold words"},
        {"http://image.test/", ""},
        {"http://spaced.test/", " A &amp; B\n line "}}},
      {"capitals in tag, attribute and scheme",
       "mysite.test",
       "<A HREF=\"HTTP://Partner.test/Path\">Caps</A>",
       Outcome::Listed,
       {{"HTTP://Partner.test/Path", "Caps"}}},
      {"single quotes, double quotes and none",
       "mysite.test",
       "<a href='http://single.test/'>S</a><a class=x href=http://bare.test/ target=_blank>N</a>" +
           anchor("http://double.test/", "D"),
       Outcome::Listed,
       {{"http://single.test/", "S"}, {"http://bare.test/", "N"}, {"http://double.test/", "D"}}},
      {"an anchor without end tag runs to the next one",
       "mysite.test",
       "<a href=\"http://one.test/\">one <a href=\"http://two.test/\">two</a>",
       Outcome::Listed,
       {{"http://one.test/", "one two"}}},
      {"anchors without any end tag",
       "mysite.test",
       "<a href=\"http://one.test/\">one <p>two",
       Outcome::NoLinkFound,
       {}},
      {"an address without host gets the marker, once",
       "mysite.test",
       anchor("http:///nohost", "First") + anchor("http:///again", "Second") + anchor("http://after.test/", "After"),
       Outcome::Listed,
       {{"http:///nohost", "First"}, {"http://after.test/", "After"}}},
      {"the address ends at a space, tab or bracket",
       "mysite.test",
       "<a href=http://odd.test/a?b=1&c=%20\"x\" >Odd</a>",
       Outcome::Listed,
       {{"http://odd.test/a?b=1&c=%20\"x\"", "Odd"}}},
  };
  for (const FilterCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Several rows share a domain, so each must set its page before the call.
    sites_.page(row.dm, "/", row.html);
    const Harvest result = harvest(row.dm);
    // These checks let the loop go on after a mismatch, so one run reports all the rows that
    // differ, each under its name.
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.links, row.links);
  }
}

TEST_F(GetLinksTest, GroupCounterCountsTensOfLinks) {
  // The values lie on both sides of each step: 9 gives 1, 10 and 19 give 2, 20 gives 3.
  for (const int links : {1, 9, 10, 19, 20}) {
    SCOPED_TRACE(links);
    std::string html;
    // No host from p0x.test on is part of another, so each link is accepted and the count equals
    // links.
    for (int i = 0; i < links; ++i) html += anchor("http://p" + std::to_string(i) + "x.test/", "P");
    sites_.page("mysite.test", "/", html);
    host::CallOutcome outcome = getLinks("mysite.test");
    // The message is built only when the check fails, so the error is read only when there is no
    // value.
    ASSERT_TRUE(outcome.value) << outcome.error->description();
    const VariantArray& parts = outcome.value->asArray();
    EXPECT_EQ(parts.at(1).asInt16(), links);
    EXPECT_EQ(parts.at(2).asInt16(), 1 + links / 10);
    EXPECT_EQ(readHarvest(*outcome.value).links.size(), static_cast<std::size_t>(links));
  }
}

TEST_F(GetLinksTest, FetchesTheBareDomainWithTheGb2312Hint) {
  // No charset anywhere, so the hint decides how the bytes are read.
  localweb::Response response;
  response.headers = {{"Content-Type", "text/html"}};
  // Eight bytes, two for each of the four characters expected below, which come out right only if
  // the hint is followed.
  response.body = "<a href=\"http://partner.test/\">\xd3\xd1\xc7\xe9\xc1\xb4\xbd\xd3</a>";
  sites_.page("mysite.test", "/", response);
  Variant dm("mysite.test");
  host::PageRunner page(application_, component::kProgId, host::Binding::Bound);
  host::CallOutcome outcome = page.call("getLinks", {dm});
  ASSERT_TRUE(outcome.value) << outcome.error->description();
  EXPECT_EQ(readHarvest(*outcome.value).links, (std::vector<Link>{{"http://partner.test/", "友情链接"}}));
  // One request in all: the home page is fetched once, and the partner's link is listed without
  // being visited.
  EXPECT_EQ(sites_.requests(), std::vector<std::string>{"mysite.test/"});
  // The method takes dm by reference and puts the scheme in front in a variable of its own, so the
  // caller's argument must come back without it.
  EXPECT_EQ(automation::toText(outcome.arguments.at(0)), "mysite.test");
}

// The call itself must succeed, since harvest() records a failure for an error: a fetch that fails
// shows only as the result with count -1.
TEST_F(GetLinksTest, FailedFetchGivesTheNoLinkCase) {
  sites_.brokenPage("mysite.test", "/");
  EXPECT_EQ(harvest("mysite.test").outcome, Outcome::NoLinkFound);
}

bool isPatternError(const automation::AutomationError& error) {
  // Takes the whole range of codes, both ends included, so the test does not fix which pattern
  // error the engine reports.
  return error.code() >= automation::code::kRegexSyntax && error.code() <= automation::code::kRegexInvalidRange;
}

// The domain serves twice, in the address to fetch and in the exclusion pattern, where the
// parenthesis is not escaped and opens a group that never closes.
TEST_F(GetLinksTest, DomainThatIsNoPatternFailsAtTheFirstHost) {
  // The parenthesis sits in the path, so the address itself is a good one.
  const std::string dm = "mysite.test/a(b";
  sites_.page("mysite.test", "/a(b", anchor("http://partner.test/", "Partner"));
  host::CallOutcome outcome = getLinks(dm);
  // Fatal, because the error is dereferenced below.
  ASSERT_TRUE(outcome.error);
  EXPECT_FALSE(outcome.value);
  EXPECT_TRUE(isPatternError(*outcome.error))
      << std::hex << outcome.error->code() << " " << outcome.error->description();

  // Without any absolute link no host is tested, so nothing fails.
  sites_.page("mysite.test", "/a(b", anchor("/relative", "Relative"));
  // The same domain now succeeds: with no link match the harvest returns before it tests a host
  // against the exclusion pattern.
  EXPECT_EQ(harvest(dm).outcome, Outcome::NoLinkFound);
}

TEST_F(GetLinksTest, LargePageIsHarvestedWhole) {
  // 10 MB of text with links at the start, in the middle and at the end.
  const std::string filler(5 * 1024 * 1024, 'x');
  const std::string html = anchor("http://first.test/", "First") + "<p>" + filler + "</p>" +
                           anchor("http://middle.test/", "Middle") + "<p>" + filler + "</p>" +
                           anchor("http://last.test/", "Last");
  sites_.page("mysite.test", "/", html);
  EXPECT_EQ(harvest("mysite.test").links,
            (std::vector<Link>{
                {"http://first.test/", "First"}, {"http://middle.test/", "Middle"}, {"http://last.test/", "Last"}}));
}

TEST_F(GetLinksTest, BrokenMarkupGivesWhatThePatternsDefine) {
  // Attributes without values, an address that is only a scheme, stray
  // brackets, a NUL character, a tag cut off inside the anchor text, and an
  // anchor cut off at the end of the page.
  std::string html = "<a <a href= <a href=\"http://\"></a> <<<>>> <a href=\"http://ok.test/\">ok";
  // The length is given because a string made from the bare literal would end at the NUL. The
  // cut-off tag has no closing bracket before the anchor ends, so the tag pattern leaves it in the
  // text.
  html += std::string("\0<a", 3);
  // The last anchor has neither a closing bracket nor an end tag, so the link pattern cannot match
  // it.
  html += "</a> <a href=\"http://last.test/\">last</a> <a href=\"http://cut.test/";
  sites_.page("mysite.test", "/", html);
  EXPECT_EQ(harvest("mysite.test").links,
            (std::vector<Link>{{"http://ok.test/", std::string("ok\0<a", 5)}, {"http://last.test/", "last"}}));
}

}  // namespace
}  // namespace tevrak::links
