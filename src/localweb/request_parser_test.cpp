/*
 * Checks the request parser on literal heads, with no socket involved. The tests cover the steps
 * of reading a request: whether the first bytes could start one, where the head ends, what the
 * parsed head contains or why it is refused, and whether the connection stays open afterwards.
 */
#include "request_parser.h"

#include <gtest/gtest.h>

namespace tevrak::localweb::internal {
namespace {

// One head and what parsing it must give. No port means that neither the target nor a Host header
// in use named one; a tunnel's path is empty.
struct TargetCase {
  std::string_view head;
  std::string_view host;
  std::optional<std::uint16_t> port;
  std::string_view path;
};

TEST(RequestParserTest, TakesHostAndPathFromEitherFormOfTarget) {
  // Hosts come out in lower case, without user information, and an IPv6 host keeps its brackets.
  // An absolute target wins over the Host header, so one.test is expected and not other.test. A
  // target without a path gets "/", also before a query: ?q=1 becomes /?q=1.
  const TargetCase cases[] = {
      {"GET /a?b=1 HTTP/1.1\r\nHost: Example.COM:8080\r\n\r\n", "example.com", 8080, "/a?b=1"},
      {"GET http://one.test/x/y?z HTTP/1.1\r\nHost: other.test\r\n\r\n", "one.test", std::nullopt, "/x/y?z"},
      {"GET HTTP://Two.Test:81 HTTP/1.1\r\n\r\n", "two.test", 81, "/"},
      {"GET http://three.test?q=1 HTTP/1.1\r\n\r\n", "three.test", std::nullopt, "/?q=1"},
      {"GET http://user:pw@four.test/ HTTP/1.1\r\n\r\n", "four.test", std::nullopt, "/"},
      {"GET http://[::1]:8080/v6 HTTP/1.1\r\n\r\n", "[::1]", 8080, "/v6"},
      {"GET /no-host HTTP/1.0\n\n", "", std::nullopt, "/no-host"},
      {"\r\n\r\nGET /after-blank-lines HTTP/1.1\r\nHost: five.test\r\n\r\n", "five.test", std::nullopt,
       "/after-blank-lines"},
      // A tunnel's target names host and port only; the Host header does not override it.
      {"CONNECT Secure.Test:443 HTTP/1.1\r\nHost: other.test:443\r\n\r\n", "secure.test", 443, ""},
      {"CONNECT [::1]:8443 HTTP/1.1\r\n\r\n", "[::1]", 8443, ""},
  };
  for (const auto& c : cases) {
    const auto request = parseRequestHead(c.head);
    // ASSERT rather than EXPECT, because the lines below dereference the result.
    ASSERT_TRUE(request) << c.head;
    EXPECT_EQ(request->host, c.host) << c.head;
    EXPECT_EQ(request->port, c.port) << c.head;
    EXPECT_EQ(request->path, c.path) << c.head;
  }
}

TEST(RequestParserTest, KeepsHeadersInWireOrderAsSent) {
  const auto request =
      parseRequestHead("GET / HTTP/1.1\r\nHost: h\r\nX-B:  two  \r\nx-a: one\r\nX-B: again\r\nEmpty:\r\n\r\n");
  ASSERT_TRUE(request);
  // Names keep their spelling and repeated headers stay separate, while the spaces around a value
  // are dropped.
  const HeaderList expected{{"Host", "h"}, {"X-B", "two"}, {"x-a", "one"}, {"X-B", "again"}, {"Empty", ""}};
  EXPECT_EQ(request->headers, expected);
  // Lookup ignores case and returns the first match, "two" and not "again". A missing header gives
  // nullopt, unlike one with an empty value.
  EXPECT_EQ(request->header("x-b"), "two");
  EXPECT_EQ(request->header("missing"), std::nullopt);
}

TEST(RequestParserTest, RefusesMalformedHeads) {
  // The two heads with a NUL inside pass their length, 26 and 28 bytes, because a string_view made
  // from the literal alone would end at the NUL and test a shorter head.
  for (std::string_view head : std::initializer_list<std::string_view>{
           "",
           "GET /\r\n\r\n",
           "GET / HTTP/2\r\n\r\n",
           "GET  / HTTP/1.1\r\n\r\n",
           "GET ftp://x/ HTTP/1.1\r\n\r\n",
           "GET http:///nohost HTTP/1.1\r\n\r\n",
           "GET http://x:99999/ HTTP/1.1\r\n\r\n",
           "GET relative HTTP/1.1\r\n\r\n",
           "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
           "GET / HTTP/1.1\r\nSpace : before colon\r\n\r\n",
           "GET / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n",
           "GET / HTTP/1.1\r\nHost: [::1\r\n\r\n",
           // Found by the fuzz target: a bare CR and a NUL inside values.
           "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n",
           std::string_view("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26),
           std::string_view("GET http://a\0b/ HTTP/1.1\r\n\r\n", 28),
           "GET /a\x01b HTTP/1.1\r\n\r\n",
           "CONNECT secure.test HTTP/1.1\r\n\r\n",
           "CONNECT :443 HTTP/1.1\r\n\r\n",
           "CONNECT / HTTP/1.1\r\nHost: secure.test:443\r\n\r\n",
           "CONNECT http://secure.test:443/ HTTP/1.1\r\n\r\n",
           "CONNECT user@secure.test:443 HTTP/1.1\r\n\r\n",
       }) {
    EXPECT_FALSE(parseRequestHead(head)) << head;
  }
}

TEST(RequestParserTest, FindsTheEndOfTheHeadOnlyOnceItIsComplete) {
  EXPECT_EQ(findHeadEnd("GET / HTTP/1.1\r\nHost: a\r\n"), std::nullopt);
  EXPECT_EQ(findHeadEnd("GET / HTTP/1.1\r\nHost: a\r\n\r"), std::nullopt);
  // The result is the offset just past the blank line: 14 bytes of request line and two CRLFs make
  // 18, or 16 with two bare LFs.
  EXPECT_EQ(findHeadEnd("GET / HTTP/1.1\r\n\r\nNEXT"), 18u);
  EXPECT_EQ(findHeadEnd("GET / HTTP/1.1\n\nNEXT"), 16u);
  EXPECT_EQ(findHeadEnd("\r\n\r\n"), std::nullopt);  // blank lines alone are no request
}

TEST(RequestParserTest, GivesUpOnBytesThatCannotStartARequest) {
  EXPECT_TRUE(couldBeRequest(""));
  EXPECT_TRUE(couldBeRequest("\r\nGE"));
  // A control byte after the method does not rule a request out at this stage; one in the method's
  // place does, as does the parenthesis in "GE(T".
  EXPECT_TRUE(couldBeRequest("GET /\x16"));
  EXPECT_FALSE(couldBeRequest("\x16\x03\x01\x02\x00"));  // a TLS handshake
  EXPECT_FALSE(couldBeRequest("GE(T / HTTP/1.1"));
}

TEST(RequestParserTest, DecidesKeepAliveFromVersionAndConnectionHeader) {
  // Dereferences the parse result unchecked, so the heads passed in must be well formed.
  auto keepsAlive = [](std::string_view head) { return wantsKeepAlive(*parseRequestHead(head)); };
  EXPECT_TRUE(keepsAlive("GET / HTTP/1.1\r\n\r\n"));
  // The option is found within a comma-separated list and in any case. HTTP/1.1 stays open unless
  // told to close; HTTP/1.0 is the reverse.
  EXPECT_FALSE(keepsAlive("GET / HTTP/1.1\r\nConnection: TE, Close\r\n\r\n"));
  EXPECT_FALSE(keepsAlive("GET / HTTP/1.0\r\n\r\n"));
  EXPECT_TRUE(keepsAlive("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
}

}  // namespace
}  // namespace tevrak::localweb::internal
