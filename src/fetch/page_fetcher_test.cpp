// getHTML and getHTML2 end to end: the component created through the
// registry, bound to a page, fetching from a local server.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "automation/variant_coerce.h"
#include "host/page_runner.h"
#include "interface/friend_link_identity.h"
#include "localweb/local_web_server.h"

namespace tevrak::fetch {
namespace {

using automation::Variant;
using localweb::Response;

// 中文 in GBK and in UTF-8.
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";
const std::string kUtf8Chinese = "中文";

// Each test gets its own server, page table and bound page. A test fills the table with serve,
// calls the component through fetch, and unpacks a two-element result with pairOf.
class PageFetcherTest : public ::testing::Test {
 protected:
  PageFetcherTest()
      : server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          // The lock is held through the sending as well as the lookup, because found points into
          // pages_, and serve may replace that entry.
          std::lock_guard lock(mutex_);
          auto found = pages_.find(request.path);
          // An unregistered path still gets a complete answer, so a mistyped path in a test shows
          // up as a 404 page and not as a failed exchange.
          if (found == pages_.end()) {
            writer.send({404, "Not Found", {{"Content-Type", "text/html"}}, "missing"});
          } else if (found->second.status == 0) {
            // Status 0 is the table's own mark for a dropped connection: the client sees a reset
            // and gets no response at all.
            writer.close(localweb::CloseStyle::Reset);
          } else {
            writer.send(found->second);
          }
        }),
        page_(application_, component::kProgId, host::Binding::Bound) {}

  void serve(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    // Serving a path again replaces its page, which the status loop over "/odd" relies on.
    pages_[path] = std::move(response);
  }
  std::string url(const std::string& path) const { return server_.origin() + path; }

  // Calls method with (address, hint) and returns the outcome.
  host::CallOutcome fetch(const char* method, const std::string& address, const char* hint = "gb2312") {
    // The outcome also carries the arguments after the call, so a test can see what the method
    // wrote into encode.
    return page_.call(method, {Variant(address), Variant(hint)});
  }

  // A call that ended in an error is reported with its description and gives an empty vector, so
  // the caller's comparison fails too. Both elements are turned into text, which is why the
  // numbers 0 and 1 of getHTML2 are compared as "0" and "1".
  static std::vector<std::string> pairOf(const host::CallOutcome& outcome) {
    EXPECT_TRUE(outcome.value) << (outcome.error ? outcome.error->description() : "");
    if (!outcome.value) return {};
    const auto& array = outcome.value->asArray();
    EXPECT_EQ(array.upperBound(), 1);
    return {automation::toText(array.at(0)), automation::toText(array.at(1))};
  }

  // The declaration order matters: the handler uses mutex_ and pages_, so they must be built
  // before server_ and destroyed after it. In the same way page_ is built from application_.
  std::mutex mutex_;
  std::map<std::string, Response> pages_;
  localweb::LocalWebServer server_;
  host::WebApplication application_;
  host::PageRunner page_;
};

TEST_F(PageFetcherTest, CharsetDetectionTable) {
  struct Case {
    const char* name;
    std::string contentType;
    std::string body;
    const char* hint;
    std::string text;     // element 0 of the charset pair
    std::string charset;  // element 1, and encode after the call
  };
  const std::string utf8Page = "<p>" + kUtf8Chinese + "</p>";
  const std::string gbkPage = "<p>" + kGbkChinese + "</p>";
  const Case cases[] = {
      {"header names GBK", "text/html; charset=GBK", gbkPage, "utf-8", utf8Page, "GBK"},
      {"header names UTF-8 in capitals", "text/html; charset=UTF-8", utf8Page, "gb2312", utf8Page, "UTF-8"},
      {"header keeps what follows the name", "text/html; charset=utf-8; foo=bar", utf8Page, "gb2312", utf8Page,
       "utf-8; foo=bar"},
      {"header in capitals", "text/html; CHARSET=gbk", gbkPage, "utf-8", utf8Page, "gbk"},
      {"markup meta content", "text/html",
       "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">" + gbkPage, "utf-8",
       "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">" + utf8Page, "gb2312"},
      {"quoted markup name leaves the hint", "text/html", "<meta charset=\"utf-8\">" + gbkPage, "gb2312",
       "<meta charset=\"utf-8\">" + utf8Page, "gb2312"},
      {"spaces around the markup name", "text/html", "<meta content='text/html; charset= gbk '>" + gbkPage, "utf-8",
       "<meta content='text/html; charset= gbk '>" + utf8Page, "gbk"},
      {"markup keeps what follows a semicolon", "", "<meta content=\"text/html; charset=gb2312; x\">" + gbkPage,
       "utf-8", "<meta content=\"text/html; charset=gb2312; x\">" + utf8Page, "gb2312; x"},
      {"first markup declaration wins", "text/html",
       "<script>var s='charset=gbk';</script><meta content=\"text/html; charset=utf-8\">" + gbkPage, "utf-8",
       "<script>var s='charset=gbk';</script><meta content=\"text/html; charset=utf-8\">" + utf8Page, "gbk"},
      {"CHARSET in the markup", "text/html", "<META CONTENT=\"text/html; CHARSET=GBK\">" + gbkPage, "utf-8",
       "<META CONTENT=\"text/html; CHARSET=GBK\">" + utf8Page, "GBK"},
      {"header ending in charset= falls back to the markup",
       "text/html; charset=", "<meta content=\"text/html; charset=gbk\">" + gbkPage, "utf-8",
       "<meta content=\"text/html; charset=gbk\">" + utf8Page, "gbk"},
      {"declarations cut short by a stop are passed over", "text/html",
       "<meta charset=\"x\"> charset=> charset='y' charset=gbk>" + gbkPage, "utf-8",
       "<meta charset=\"x\"> charset=> charset='y' charset=gbk>" + utf8Page, "gbk"},
      {"GBK text before the markup declaration", "text/html", gbkPage + "<meta charset=gb2312>", "utf-8",
       utf8Page + "<meta charset=gb2312>", "gb2312"},
      {"a markup declaration that runs to the end of the body", "text/html", gbkPage + "Charset=gbk ", "utf-8",
       utf8Page + "Charset=gbk ", "gbk"},
      {"charset= as the last bytes of the body", "text/html", gbkPage + "charset=", "gb2312",
       utf8Page + "charset=", "gb2312"},
      // The markup of a GBK page is searched without its whole text: a long s
      // (C5 BF, a GBK pair too) is not an "s", and GBK bytes stay outside.
      {"long s in a GBK page is not s", "text/html",
       gbkPage +
           "<i>char\xC5\xBF"
           "et=big5</i>" +
           kGbkChinese + "<meta charset=gbk>" + gbkPage,
       "utf-8",
       utf8Page +
           "<i>char\xE8\xB6\xB4"
           "et=big5</i>" +
           kUtf8Chinese + "<meta charset=gbk>" + utf8Page,
       "gbk"},
      {"a GBK page declared UTF-8 gives its response text", "text/html", gbkPage + "<meta charset=utf-8>", "gbk",
       "<p>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</p><meta charset=utf-8>", "utf-8"},
      {"no declaration: the utf-8 hint takes the response text", "text/html", utf8Page, "UTF-8", utf8Page, "UTF-8"},
      {"no declaration: another hint goes to the decoder", "text/html", gbkPage, "gb2312", utf8Page, "gb2312"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = "/case" + std::to_string(n++);
    localweb::HeaderList headers;
    if (!c.contentType.empty()) headers.emplace_back("Content-Type", c.contentType);
    serve(path, {200, "OK", headers, c.body});
    host::CallOutcome outcome = fetch("getHTML", url(path), c.hint);
    EXPECT_EQ(pairOf(outcome), (std::vector<std::string>{c.text, c.charset})) << c.name;
    EXPECT_EQ(automation::toText(outcome.arguments[1]), c.charset) << c.name << ": encode written back";
  }
}

// A declared name with bytes outside ASCII is taken from the response text,
// where a faulty sequence reads as U+FFFD, and names no known charset.
TEST_F(PageFetcherTest, MarkupNameOutsideAsciiIsReadFromTheText) {
  serve("/odd-name", {200, "OK", {{"Content-Type", "text/html"}}, "<meta charset=gb" + kGbkChinese + "k>"});
  host::CallOutcome outcome = fetch("getHTML", url("/odd-name"), "utf-8");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), automation::code::kStreamArguments);
  EXPECT_NE(outcome.error->description().find("gb\xEF\xBF\xBD"), std::string::npos) << outcome.error->description();
  serve("/utf8-name", {200, "OK", {{"Content-Type", "text/html"}}, "<meta charset=" + kUtf8Chinese + ">"});
  outcome = fetch("getHTML", url("/utf8-name"), "utf-8");
  ASSERT_TRUE(outcome.error);
  EXPECT_NE(outcome.error->description().find(kUtf8Chinese), std::string::npos) << outcome.error->description();
}

// getHTML never looks at the status and decodes an error page like any other. getHTML2 accepts 200
// alone and otherwise returns 1 with the status and the decoded page in one text.
TEST_F(PageFetcherTest, StatusOtherThan200) {
  serve("/gone", {404, "Not Found", {{"Content-Type", "text/html; charset=gbk"}}, "<p>" + kGbkChinese + "</p>"});
  EXPECT_EQ(pairOf(fetch("getHTML", url("/gone"))), (std::vector<std::string>{"<p>中文</p>", "gbk"}));
  EXPECT_EQ(pairOf(fetch("getHTML2", url("/gone"))),
            (std::vector<std::string>{"1", "HTTPstatus:404<br/><br/><p>中文</p>"}));
  // 201 and 206 are success codes in HTTP, yet they take the same branch as 404. That branch sends
  // even a utf-8 page through the decoder. A 304 has no body, so the text ends after the two
  // breaks.
  for (int status : {201, 206, 304}) {
    serve("/odd", {status, "Odd", {{"Content-Type", "text/html; charset=utf-8"}}, status == 304 ? "" : "x"});
    EXPECT_EQ(pairOf(fetch("getHTML2", url("/odd")))[1],
              "HTTPstatus:" + std::to_string(status) + "<br/><br/>" + (status == 304 ? "" : "x"));
  }
  // Status 200 has two ways to the text: this utf-8 page is taken from the response text, while
  // the next one, declared as gbk against a utf-8 hint, goes to the decoder.
  serve("/ok", {200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<b>好</b>"});
  EXPECT_EQ(pairOf(fetch("getHTML2", url("/ok"))), (std::vector<std::string>{"0", "<b>好</b>"}));
  serve("/gbk", {200, "OK", {{"Content-Type", "text/html; charset=gbk"}}, kGbkChinese});
  EXPECT_EQ(pairOf(fetch("getHTML2", url("/gbk"), "utf-8")), (std::vector<std::string>{"0", "中文"}));
}

TEST_F(PageFetcherTest, DecoderFailures) {
  // An unknown charset after status 200 reaches the caller as an error.
  serve("/bogus", {200, "OK", {{"Content-Type", "text/html; charset=no-such-charset"}}, "x"});
  // Detection only copies the name, so it succeeds here. The decoder rejects it after catching has
  // stopped, and both methods pass its code and description on.
  for (const char* method : {"getHTML", "getHTML2"}) {
    host::CallOutcome outcome = fetch(method, url("/bogus"));
    ASSERT_TRUE(outcome.error) << method;
    EXPECT_EQ(outcome.error->code(), automation::code::kStreamArguments);
    EXPECT_NE(outcome.error->description().find("no-such-charset"), std::string::npos);
  }
  // After another status getHTML2 absorbs it and returns Empty.
  serve("/bogus404", {404, "Not Found", {{"Content-Type", "text/html; charset=no-such-charset"}}, "x"});
  // Here the decoder runs inside a caught step, so the result is never assigned. The call succeeds
  // with Empty instead of a pair, and pairOf cannot be used.
  host::CallOutcome outcome = fetch("getHTML2", url("/bogus404"));
  ASSERT_TRUE(outcome.value) << outcome.error->description();
  EXPECT_TRUE(outcome.value->isEmpty());
}

TEST_F(PageFetcherTest, FailedExchangesGiveTheFailureResults) {
  serve("/drop", {0, "", {}, ""});
  // These fail in different ways: a port where no server is expected, a scheme other than HTTP, a
  // malformed address, an empty one, and a connection reset by the test server.
  const std::string addresses[] = {"http://127.0.0.1:1/", "ftp://127.0.0.1/", "http//broken", "", url("/drop")};
  for (const std::string& address : addresses) {
    // The failure pair is fixed: its "utf-8" does not come from the hint, which is gb2312 here.
    EXPECT_EQ(pairOf(fetch("getHTML", address)), (std::vector<std::string>{"错误", "utf-8"})) << address;
    std::vector<std::string> status = pairOf(fetch("getHTML2", address));
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], "1") << address;
    // The description depends on which step failed last, so the test asks only that there is one.
    EXPECT_FALSE(status[1].empty()) << address;
  }
}

TEST_F(PageFetcherTest, UnboundObjectGivesTheFailureResults) {
  serve("/ok", {200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "fine"});
  // The page served above is a good one, so only the missing server object can cause these
  // failures.
  host::PageRunner unbound(application_, component::kProgId, host::Binding::Unbound);
  host::CallOutcome text = unbound.call("getHTML", {Variant(url("/ok")), Variant("gb2312")});
  EXPECT_EQ(pairOf(text), (std::vector<std::string>{"错误", "utf-8"}));
  host::CallOutcome status = unbound.call("getHTML2", {Variant(url("/ok")), Variant("gb2312")});
  // getHTML2 reports the most recent failure, so this text comes from a step after the failed
  // creation, one that found no request object.
  EXPECT_EQ(pairOf(status), (std::vector<std::string>{"1", "Object variable not set"}));
  // bianma catches nothing, so the same lack reaches the caller as an error and not as a result.
  host::CallOutcome decoded = unbound.call("bianma", {Variant(automation::ByteArray{'a'}), Variant("utf-8")});
  ASSERT_TRUE(decoded.error);
  EXPECT_EQ(decoded.error->code(), automation::code::kObjectNotSet);
}

TEST_F(PageFetcherTest, BianmaDecodesWithoutCaseOrCarryOver) {
  automation::ByteArray body(kGbkChinese.begin(), kGbkChinese.end());
  for (const char* charset : {"gb2312", "GB2312", "gbk", " GBK "}) {
    // The second round repeats the call on the same page, to show that the first left nothing
    // behind that changes the result.
    for (int round = 0; round < 2; ++round) {
      host::CallOutcome outcome = page_.call("bianma", {Variant(body), Variant(charset)});
      ASSERT_TRUE(outcome.value) << charset << ": " << outcome.error->description();
      EXPECT_EQ(outcome.value->asString(), kUtf8Chinese) << charset;
    }
  }
  // These three bytes are one character in UTF-8. getHTML bypasses the decoder for "utf-8", so
  // this name is tried on bianma directly.
  host::CallOutcome utf8 = page_.call("bianma", {Variant(automation::ByteArray{0xE5, 0xA5, 0xBD}), Variant("utf-8")});
  EXPECT_EQ(utf8.value->asString(), "好");
  // Quotes in the name are refused, although the table above has "gb2312; x" accepted.
  host::CallOutcome unknown = page_.call("bianma", {Variant(body), Variant("\"gbk\" x")});
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ(unknown.error->code(), automation::code::kStreamArguments);
}

}  // namespace
}  // namespace tevrak::fetch
