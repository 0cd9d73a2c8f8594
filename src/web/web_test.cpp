// The server's own pieces without a server: addresses, the page folder's
// refusals, form fields and the error page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "testing/temporary_folder.h"
#include "web/access_token.h"
#include "web/audit_query.h"
#include "web/error_page.h"
#include "web/form_fields.h"
#include "web/page_folder.h"
#include "web/rate_limit.h"
#include "web/serve_options.h"

namespace tevrak::web {
namespace {

namespace fs = std::filesystem;

// Calls the web helpers directly and compares what they return, so no socket is opened and no
// request is sent. Input that is refused shows up in two ways: the parsers throw AutomationError,
// while lookups and checks return an empty or false result. The page folder tests need real files
// and a symbolic link, so their fixture builds a small tree in a temporary folder. The rate limit
// tests pass their own time points to admit(), so a minute goes by without a sleep.
TEST(ServeOptions, ParsesListenAddresses) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080}, {"0.0.0.0:80", "0.0.0.0", 80},   {"[::1]:9000", "::1", 9000},
      {":8081", "127.0.0.1", 8081},          {"localhost:0", "localhost", 0},
  };
  for (const Case& c : cases) {
    ListenAddress address = parseListenAddress(c.text);
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
  // Each text breaks one rule: no colon, no port, a port that is no number, 65536 (one above the
  // largest port), an IPv6 host without brackets or with one left open, a negative port.
  for (const char* bad : {"", "8080", "127.0.0.1:", "127.0.0.1:http", "127.0.0.1:65536", "::1:80", "[::1:80", "a:-1"})
    EXPECT_THROW(parseListenAddress(bad), automation::AutomationError) << bad;
}

// The command line's rule for the site to audit: addresses, letter case
// and international names give the ASCII host; what holds none is refused.
TEST(AuditQuery, TakesWhatTheCommandLineTakes) {
  EXPECT_EQ(auditDomainOf("Example.COM"), "example.com");
  // A port stays part of the site, while the scheme and the final slash of an address are dropped.
  EXPECT_EQ(auditDomainOf("chayuan.example:8080"), "chayuan.example:8080");
  EXPECT_EQ(auditDomainOf("xn--0tr28b.example"), "xn--0tr28b.example");
  EXPECT_EQ(auditDomainOf("http://site.com/"), "site.com");
  EXPECT_EQ(auditDomainOf("CHAYUAN.EXAMPLE"), "chayuan.example");
  EXPECT_EQ(auditDomainOf("茶园.example"), "xn--fcs934h.example");
  for (const char* bad : {"", " ", "exa mple.com", ".example.com", "a..b", "<b>.example", "http://", "a\nb.example"})
    EXPECT_THROW(auditDomainOf(bad), automation::AutomationError) << bad;
  // DNS allows 63 characters in a label and 253 in a whole name; 254 letters without a dot exceed
  // both.
  EXPECT_THROW(auditDomainOf(std::string(254, 'a')), automation::AutomationError);
  // An empty jobs field means the default number, not an error.
  EXPECT_EQ(auditRequestOf("example.com", "").jobs, audit::kDefaultJobs);
  EXPECT_EQ(auditRequestOf("example.com", "3").jobs, 3u);
  const std::string tooMany = std::to_string(audit::kMaxJobs + 1);
  for (const std::string& bad : {std::string("0"), std::string("-1"), std::string("x"), std::string("3 "), tooMany})
    EXPECT_THROW(auditRequestOf("example.com", bad), automation::AutomationError) << bad;
}

TEST(ServeOptions, KnowsLoopbackAddresses) {
  for (const char* loopback : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1", "localhost"})
    EXPECT_TRUE(isLoopbackAddress(loopback)) << loopback;
  for (const char* other : {"0.0.0.0", "::", "192.168.1.2", "10.0.0.1", "::ffff:10.0.0.1", "example.com", ""})
    EXPECT_FALSE(isLoopbackAddress(other)) << other;
}

class PageFolderTest : public ::testing::Test {
 protected:
  PageFolderTest() {
    fs::create_directories(root_ / "pages" / "sub");
    fs::create_directories(root_ / "pages" / ".git");
    for (const char* file : {"pages/a.page", "pages/sub/b.gif", "pages/.env", "pages/.git/config", "secret.txt"})
      std::ofstream(root_ / file) << "x";
    // The link lies inside the page folder but its target lies outside. The target exists, so a
    // refusal of link.txt cannot come from a missing file.
    fs::create_symlink(root_ / "secret.txt", root_ / "pages" / "link.txt");
  }
  const testing::TemporaryFolder folder_{"folder"};
  // Must stay below folder_: members are initialized in the order of their declaration, and this
  // one reads folder_.
  const fs::path& root_ = folder_.path();
};

TEST_F(PageFolderTest, FindsFilesInsideAndNothingElse) {
  PageFolder folder(root_ / "pages");
  // find() returns the canonical path, so the expected path is made canonical as well; the
  // temporary folder may itself be reached through a link.
  EXPECT_EQ(folder.find("/a.page"), fs::canonical(root_ / "pages" / "a.page"));
  EXPECT_TRUE(folder.find("/sub/b.gif"));
  EXPECT_EQ(folder.nameOf(*folder.find("/sub/b.gif")), "sub/b.gif");
  // "/sub/../a.page" is refused although it would end at a served file: a path with ".." is not
  // resolved first.
  for (const char* refused : {"/", "a.page", "/../secret.txt", "/sub/../a.page", "/.env", "/.git/config", "/sub",
                              "/sub/", "/link.txt", "/missing.page", "/a.page/", "/sub\\b.gif", "//a.page"})
    EXPECT_FALSE(folder.find(refused)) << refused;
  EXPECT_EQ(folder.pageNames(), std::vector<std::string>{"a.page"});
  EXPECT_THROW(PageFolder(root_ / "none"), automation::AutomationError);
  EXPECT_THROW(PageFolder(root_ / "secret.txt"), automation::AutomationError);
}

TEST(FormFields, DecodesFieldsInOrder) {
  // A list of pairs and not a map: the order is kept and "domain" appears twice.
  script::NamedValues expected = {{"domain", "chayuan.example"}, {"a b", "茶&园"}, {"flag", ""}, {"domain", "x"}};
  // The text is split at "&" before it is decoded, so %26 becomes an "&" inside a value. A plus is
  // a space, the empty piece in "&&" gives no field, and "flag" without "=" gets an empty value.
  EXPECT_EQ(parseFormFields("domain=chayuan.example&a+b=%E8%8C%B6%26%E5%9B%AD&&flag&domain=x"), expected);
  EXPECT_TRUE(parseFormFields("").empty());
  EXPECT_EQ(parseFormFields("=v"), (script::NamedValues{{"", "v"}}));
}

TEST(ErrorPage, ShowsDetailsOnlyOnLoopbackAndEscapesThem) {
  script::PageFailure failure{"dir/<b>.page", 12, "TypeError: <img src=x onerror=alert(1)>", false};
  std::string shown = errorPage(failure, ErrorDetail::Shown);
  // The outer <b> is the error page's own markup; the one in the page's name has to arrive
  // escaped.
  EXPECT_NE(shown.find("<b>dir/&lt;b&gt;.page</b>, line 12"), std::string::npos);
  EXPECT_NE(shown.find("TypeError: &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(shown.find("<img"), std::string::npos);
  std::string hidden = errorPage(failure, ErrorDetail::Hidden);
  EXPECT_EQ(hidden.find("TypeError"), std::string::npos);
  EXPECT_EQ(hidden.find("line 12"), std::string::npos);
  EXPECT_EQ(hidden.find(".page"), std::string::npos);
  // failureLine() gives plain text, so the markup stays as it was.
  EXPECT_EQ(failureLine(failure), "dir/<b>.page, line 12: TypeError: <img src=x onerror=alert(1)>");
}

TEST(RateLimit, LetsABurstThroughThenOneRequestEverySoOften) {
  RateLimit limit(60);  // one a second once the burst is spent
  const auto start = RateLimit::Clock::now();
  // admit() returns nothing for a request let through and the seconds to wait for one refused, so
  // EXPECT_FALSE means admitted.
  for (int i = 0; i < 60; ++i) EXPECT_FALSE(limit.admit("192.0.2.1", start)) << i;
  auto wait = limit.admit("192.0.2.1", start);
  ASSERT_TRUE(wait);
  EXPECT_EQ(wait->count(), 1);
  EXPECT_FALSE(limit.admit("192.0.2.2", start)) << "another client has its own bucket";
  // After 1.1 seconds the bucket holds 1.1 requests; this one leaves 0.1. At 1.2 seconds it holds
  // 0.2, less than a whole request, so the next is refused.
  EXPECT_FALSE(limit.admit("192.0.2.1", start + std::chrono::milliseconds(1100)));
  EXPECT_TRUE(limit.admit("192.0.2.1", start + std::chrono::milliseconds(1200)));
  EXPECT_FALSE(RateLimit(0).admit("192.0.2.1", start)) << "0: no limit";
}

TEST(RateLimit, KeysIPv6ClientsByTheirSlash64) {
  EXPECT_EQ(clientKey("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(clientKey("2001:db8:1:2:bbbb::9"), clientKey("2001:db8:1:2:aaaa::1"));
  // An IPv4 client has one key whether its address arrives plain or IPv6-mapped.
  EXPECT_EQ(clientKey("::ffff:192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(clientKey("192.0.2.7"), "192.0.2.7");
}

TEST(RateLimit, StaysBoundedWhenManyClientsCome) {
  RateLimit limit(2, 100);
  const auto start = RateLimit::Clock::now();
  for (int i = 0; i < 5000; ++i) limit.admit("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), start);
  EXPECT_LE(limit.clientsKnown(), 100u);
  // The newcomers beyond the table share one bucket, which they have spent.
  EXPECT_TRUE(limit.admit("192.0.2.200", start));
  // A minute later every bucket is full again, the same as a new one, and
  // the table makes room.
  EXPECT_FALSE(limit.admit("192.0.2.201", start + std::chrono::seconds(61)));
  EXPECT_LE(limit.clientsKnown(), 100u);
}

TEST(AccessToken, ComparesWholeTokens) {
  EXPECT_TRUE(equalInConstantTime("token", "token"));
  // "tokem" differs only in its last byte, and "toke" and "tokenx" only by a missing or added end,
  // so comparing just a common prefix would fail here.
  for (const char* other : {"", "t", "toke", "tokem", "token ", "tokenx", "TOKEN"})
    EXPECT_FALSE(equalInConstantTime("token", other)) << other;
  EXPECT_TRUE(equalInConstantTime("", ""));
}

}  // namespace
}  // namespace tevrak::web
