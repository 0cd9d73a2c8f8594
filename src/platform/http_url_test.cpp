#include "platform/http_url.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"
#include "platform/http_header.h"

namespace tevrak::platform {
namespace {

using automation::AutomationError;
namespace code = automation::code;

TEST(PrepareUrlTest, EncodesSpacesAndNonAsciiAfterTheHostAndKeepsTheRest) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://example.com/", "http://example.com/"},
      {"HTTPS://Example.com:8443/a/b?x=1&y=%41#frag", "HTTPS://example.com:8443/a/b?x=1&y=%41#frag"},
      {"http://example.com/a b?c d", "http://example.com/a%20b?c%20d"},
      {"http://example.com/\xE4\xB8\xAD\xE6\x96\x87?q=\xC3\xA9", "http://example.com/%E4%B8%AD%E6%96%87?q=%C3%A9"},
      {"http://example.com?x y", "http://example.com?x%20y"},
      {"http://\xE4\xBE\x8B\xE5\xAD\x90.\xE6\xB5\x8B\xE8\xAF\x95/\xE9\xA1\xB5",
       "http://xn--fsqu00a.xn--0zwm56d/%E9%A1%B5"},
      {"http://user@B\xC3\xBC"
       "cher.example:81/",
       "http://user@xn--bcher-kva.example:81/"},
      {"http://[::1]:8080/v6", "http://[::1]:8080/v6"},
      {"http://x/{}|\\^`\"<>", "http://x/{}|\\^`\"<>"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(prepareUrl(input), expected) << input;
  // Already prepared addresses come back unchanged (redirect targets go through twice).
  EXPECT_EQ(prepareUrl(prepareUrl("http://h/a b")), "http://h/a%20b");
}

// The thread keeps its last preparation: a repeat, a different address in
// between and a refused one each still get their own answer.
TEST(PrepareUrlTest, RepeatedAddressesPrepareAsTheFirstTime) {
  const std::pair<std::string_view, std::string_view> sequence[] = {
      {"http://h/a b", "http://h/a%20b"}, {"http://h/a b", "http://h/a%20b"}, {"http://h/a%20b", "http://h/a%20b"},
      {"http://H/a b", "http://h/a%20b"}, {"http://h/a b", "http://h/a%20b"}, {"http://h/a b?", "http://h/a%20b?"},
  };
  for (const auto& [input, expected] : sequence) EXPECT_EQ(prepareUrl(input), expected) << input;
  for (std::string_view refused : {"http://h/a b\n", "http://", "ftp://h/a b"}) {
    EXPECT_THROW(prepareUrl(refused), AutomationError) << refused;
    EXPECT_EQ(prepareUrl("http://h/a b"), "http://h/a%20b");
    EXPECT_THROW(prepareUrl(refused), AutomationError) << refused;
  }
}

TEST(PrepareUrlTest, RefusesWhatIsNotAnHttpAddress) {
  const std::pair<std::string_view, automation::HResult> cases[] = {
      {"", code::kHttpInvalidUrl},
      {"http//x", code::kHttpInvalidUrl},
      {"http://", code::kHttpInvalidUrl},
      {"http:x/", code::kHttpInvalidUrl},
      {"://x/", code::kHttpInvalidUrl},
      {"1http://x/", code::kHttpInvalidUrl},
      {"http://a b/c", code::kHttpInvalidUrl},
      {"http://x:port/", code::kHttpInvalidUrl},
      {"http://a\xE2\x80\x8B\xFF.test/", code::kHttpInvalidUrl},  // not a valid international name
      {"http://:80/", code::kHttpInvalidUrl},
      {"http://\xEF\xB8\x8E/x", code::kHttpInvalidUrl},  // U+FE0E alone: IDNA maps it to nothing
      {"http://x/\r\nX-Injected: 1", code::kHttpInvalidUrl},
      {"ftp://x/", code::kHttpUnrecognizedScheme},
      {"javascript:alert(1)", code::kHttpUnrecognizedScheme},
      {"file:///etc/passwd", code::kHttpUnrecognizedScheme},
      {"mailto:someone@example.com", code::kHttpUnrecognizedScheme},
  };
  for (const auto& [input, expected] : cases) {
    try {
      prepareUrl(input);
      ADD_FAILURE() << "accepted: " << input;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), expected) << input << ": " << error.description();
      EXPECT_NE(error.description().find(std::string(input.substr(0, 6))), std::string::npos) << error.description();
    }
  }
}

// The international form of a name must not hold a delimiter: the full-width
// forms map to "@", "/", "\", "?", "#" and ":", and would move the request
// to another host. The full-width and ideographic dots are dots, as in a
// browser.
TEST(PrepareUrlTest, FullWidthDelimitersCannotMakeAHostAnotherHost) {
  const std::string_view refused[] = {
      "http://partner.example\xEF\xBC\xA0"
      "evil.example/page",                       // U+FF20 @
      "http://good.com\xEF\xBC\x8F.evil.com/x",  // U+FF0F /
      "http://good.com\xEF\xBC\xBC"
      "evil.com/x",  // U+FF3C backslash
      "http://good.com\xEF\xBC\x9F"
      "evil.com/x",  // U+FF1F ?
      "http://good.com\xEF\xBC\x83"
      "evil.com/x",  // U+FF03 #
      "http://good.com\xEF\xBC\x9A"
      "8080/x",                                  // U+FF1A :
      "http://\xE4\xBE\x8B_\xE5\xAD\x90.test/",  // "_" beside an international name
  };
  for (std::string_view input : refused) {
    try {
      const std::string prepared = prepareUrl(input);
      ADD_FAILURE() << input << " became " << prepared;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), code::kHttpInvalidUrl) << input << ": " << error.description();
    }
  }
  const std::pair<std::string_view, std::string_view> dots[] = {
      {"http://good\xEF\xBC\x8E"
       "com/x",
       "http://good.com/x"},  // U+FF0E
      {"http://good\xE3\x80\x82"
       "com/x",
       "http://good.com/x"},  // U+3002
      {"http://good\xEF\xBD\xA1"
       "com/x",
       "http://good.com/x"},  // U+FF61
      {"http://GOOD\xEF\xBC\x8E"
       "com/x",
       "http://good.com/x"},
  };
  for (const auto& [input, expected] : dots) EXPECT_EQ(prepareUrl(input), expected) << input;
}

// Hosts as the URL standard reads them, so that a request goes where a
// browser's would or nowhere: an IPv4 address in any number form is sent as
// its four decimal parts, never as a DNS name; an IPv6 address takes no
// percent-escape ("[::%31]" would reach "[::]", this machine); a name with a
// character no host holds, or with invalid punycode, is refused.
TEST(PrepareUrlTest, ReadsHostsAsTheUrlStandardDoes) {
  const std::pair<std::string_view, std::string_view> prepared[] = {
      {"http://1.2.3.4./x", "http://1.2.3.4/x"},
      {"http://0x7F.1/", "http://127.0.0.1/"},
      {"http://0177.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0x.0x.0/", "http://0.0.0.0/"},
      {"http://%30%78%63%30%2e%30%32%35%30.01/", "http://192.168.0.1/"},
      {"http://[0:0:0:0:0:0:13.1.68.3]/", "http://[::d01:4403]/"},
      {"http://[0:0::FFFF:1.2.3.4]:80/", "http://[::ffff:102:304]:80/"},
      {"http://[1:0::0:0:2]/", "http://[1::2]/"},
      {"http://user:pw@EXAMPLE.com./", "http://user:pw@example.com./"},
      {"http://XN--FSQU00A.test/", "http://xn--fsqu00a.test/"},
  };
  for (const auto& [input, expected] : prepared) EXPECT_EQ(prepareUrl(input), expected) << input;
  const std::string_view refused[] = {
      "http://[::%31]/",
      "http://[fe80::1%25eth0]/",
      "http://[::1/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[::1.2.3.04]/",
      "http://1.2.3.4.5/",
      "http://192.168.0.257/",
      "http://09.2.3.4/",
      "http://4294967296/",
      "http://foo.0x4/",
      "http://0..0x300/",
      "http://a.b.c.xn--pokxncvks/",
      "http://xn--/",
      "http://a|b/",
      "http://ho%25st/",
      "http://ho%7Fst/",
      "http://%ef%b7%90zyx.com/",
      "http://%zz%66%a.com/",
  };
  for (std::string_view input : refused) {
    try {
      const std::string result = prepareUrl(input);
      ADD_FAILURE() << input << " became " << result;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), code::kHttpInvalidUrl) << input << ": " << error.description();
    }
  }
}

// libcurl reads an address up to its first NUL, so a NUL anywhere would send
// a shorter address than the one checked.
TEST(PrepareUrlTest, RefusesControlCharactersAnywhereAndRawBytesInUserInformation) {
  using namespace std::string_view_literals;
  const std::string_view refused[] = {
      "http://127.0.0.1:8080/kept\0dropped"sv,
      "http://h/a\0"sv,
      "http://h/?q=\x01"sv,
      "http://h/#\x1B[2J"sv,
      "http://h/\x7F"sv,
      "http://h/a\tb"sv,
      "http://h\0.evil/"sv,
      "http://us\xC3\xA9r@h/"sv,
      "http://user:p\xE4\xB8\xAD@h/"sv,
  };
  for (std::string_view input : refused) {
    try {
      const std::string prepared = prepareUrl(input);
      ADD_FAILURE() << "accepted, as " << prepared;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), code::kHttpInvalidUrl) << error.description();
    }
  }
  // User information that is already percent-encoded is accepted, and its "%" is not encoded a
  // second time.
  EXPECT_EQ(prepareUrl("http://user:p%C3%A9@h/"), "http://user:p%C3%A9@h/");
}

TEST(HttpHeaderTest, FindsHeadersWithoutRegardToCaseAndJoinsRepeats) {
  const HttpHeaders headers{
      {"Content-Type", "text/html"}, {"set-cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"X-Empty", ""}};
  EXPECT_EQ(findHeader(headers, "content-type"), "text/html");
  EXPECT_EQ(findHeader(headers, "SET-COOKIE"), "a=1, b=2");
  EXPECT_EQ(findHeader(headers, "x-empty"), "");
  EXPECT_EQ(findHeader(headers, "Content"), std::nullopt);
}

TEST(HttpHeaderTest, RefusesHeadersThatWouldInjectLines) {
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"X-A", "one\r\nX-B: two"},
      {"X-A", "one\nX-B: two"},
      {"X-A", "one\rtwo"},
      {"X-A\r\nX-B", "v"},
      {"X-A:", "v"},
      {"", "v"},
      {"X A", "v"},
      {"X-A", std::string_view("a\0b", 3)},
  };
  for (const auto& [name, value] : refused) {
    try {
      checkRequestHeader(name, value);
      ADD_FAILURE() << "accepted: " << name;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.code(), code::kInvalidArgument) << name;
    }
  }
  EXPECT_NO_THROW(checkRequestHeader("X-Ok", "any value: with colons, tabs\tand \xE4\xB8\xAD"));
  EXPECT_NO_THROW(checkRequestHeader("X-Empty", ""));
}

}  // namespace
}  // namespace tevrak::platform
