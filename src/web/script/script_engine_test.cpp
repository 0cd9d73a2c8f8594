// The engine on pages that need no network: output, errors and where they
// are reported, the time-out, isolation between pages, the shared stores.
// The component comes from the build's registry, as in any host.
#include "web/script/script_engine.h"

#include <gtest/gtest.h>

namespace tevrak::web::script {
namespace {

using namespace std::chrono_literals;

// Gives each test its own stores and engine. services_ keeps references to application_ and
// sessions_, so those two must be declared before it. A test may change services_.scriptTimeout
// before a run, since the engine reads it anew for each page.
class ScriptEngineTest : public ::testing::Test {
 protected:
  PageOutcome run(std::string text, PageRequest request = {}) {
    return engine_.run(PageSource{"test.page", std::move(text)}, request, services_);
  }
  // For pages that must succeed: a failure is recorded, yet the body is still returned for the
  // caller's comparison.
  std::string body(std::string text) {
    PageOutcome outcome = run(std::move(text));
    // The streamed message is evaluated only when the check fails, so the empty optional is not
    // read on success.
    EXPECT_FALSE(outcome.failure) << outcome.failure->message;
    return outcome.response.body;
  }

  host::WebApplication application_;
  SessionStore sessions_;
  PageServices services_{application_, sessions_, 2000ms};
  ScriptEngine engine_;
};

TEST_F(ScriptEngineTest, WritesTextExpressionsAndResponseWrites) {
  // The pieces in order are a, b, 42 (6 * 7), c and d42. Code blocks themselves add nothing to the
  // output.
  EXPECT_EQ(body("<%@ Language=\"JavaScript\" %>a<% var x = 6 * 7 %>b<%= x %>c<% Response.Write('d' + x) %>"),
            "ab42cd42");
  // The loop's brace opens in one block and closes in another, which works because the whole page
  // is compiled as one script.
  EXPECT_EQ(body("<% for (var i = 0; i < 3; i++) { %><li><%= i %></li><% } %>"), "<li>0</li><li>1</li><li>2</li>");
  // The pair D83D DE00 must come out as one four-byte character, and the lone half D800, which has
  // no UTF-8 form, as the replacement character EF BF BD.
  EXPECT_EQ(body("<%= '茶' + String.fromCharCode(0xD83D, 0xDE00) + String.fromCharCode(0xD800) %>"),
            "茶\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(body("<%= Server.HTMLEncode('<b>\"&') %>"), "&lt;b&gt;&quot;&amp;");
}

TEST_F(ScriptEngineTest, ResponseSetsStatusTypeAndHeadersAndEndStops) {
  PageOutcome outcome =
      run("x<% Response.Status = '404 Not Found'; Response.ContentType = 'text/plain'; Response.Charset = 'gbk';"
          "Response.AddHeader('X-Test', 'yes'); Response.Write(Response.Status); Response.End();"
          "Response.Write('never') %>after");
  // End leaves the script by an error inside the engine, but run reports no failure for a page
  // that ended itself. Both the later Write and the text after the block must be missing from the
  // body.
  ASSERT_FALSE(outcome.failure) << outcome.failure->message;
  EXPECT_EQ(outcome.response.status, 404);
  EXPECT_EQ(outcome.response.contentTypeHeader(), "text/plain; charset=gbk");
  EXPECT_EQ(outcome.response.body, "x404 Not Found");
  // Only X-Test is listed, because the content type and charset have fields of their own.
  ASSERT_EQ(outcome.response.headers.size(), 1u);
  EXPECT_EQ(outcome.response.headers[0].second, "yes");
}

TEST_F(ScriptEngineTest, EndCannotBeCaughtAwayAndRedirectRefusesLineBreaks) {
  // The catch block would spin for ever if it were allowed to go on. After End the deadline keeps
  // answering Ended, so the engine throws again until the script has left every try.
  PageOutcome ended = run("<% try { Response.End() } catch (e) { for (;;) {} } %>");
  EXPECT_FALSE(ended.failure);
  PageOutcome redirected = run("<% Response.Redirect('/next.page') %>");
  EXPECT_EQ(redirected.response.status, 302);
  ASSERT_EQ(redirected.response.headers.size(), 1u);
  EXPECT_EQ(redirected.response.headers[0].second, "/next.page");
  // The doubled backslashes leave the escapes for the script to read, so Redirect receives a real
  // carriage return and line feed. It must refuse them before storing a header, hence the empty
  // list below.
  PageOutcome injected = run("<% Response.Redirect('/x\\r\\nSet-Cookie: a=b') %>");
  ASSERT_TRUE(injected.failure);
  EXPECT_TRUE(injected.response.headers.empty());
}

TEST_F(ScriptEngineTest, ReportsTheLineOfThePage) {
  struct Case {
    const char* page;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"<p>\n<p>\n<% null.x %>", 3, "TypeError"},
      {"<%@ Language=JavaScript %>\n<p>one</p>\n<p>two</p>\n<% var s = 'open\n%>", 4, "SyntaxError"},
      {"<% function f() {\n  throw new Error('mine');\n}\n%>text\n<% f() %>", 2, "Error: mine"},
      {"\n\n<%= undefinedName %>", 3, "ReferenceError"},
      // An automation error, raised in a native call of line 2.
      {"<% var fl = Server.CreateObject('TevrakExt.friendLink');\nfl.getLinks() %>", 2, "error 0x8002000E"},
  };
  for (const Case& c : cases) {
    PageOutcome outcome = run(c.page);
    ASSERT_TRUE(outcome.failure) << c.page;
    EXPECT_EQ(outcome.failure->file, "test.page");
    EXPECT_EQ(outcome.failure->line, c.line) << c.page << " -> " << outcome.failure->message;
    EXPECT_NE(outcome.failure->message.find(c.message), std::string::npos) << outcome.failure->message;
  }
}

TEST_F(ScriptEngineTest, AMethodErrorIsCaughtWithItsNumberAndDescription) {
  // The number is a signed 32-bit value, negative for errors; >>> 0 makes it unsigned, so that it
  // prints as 8002000e. The class name is in capitals here to show that its case does not matter.
  EXPECT_EQ(body("<% var fl = Server.CreateObject('TEVRAKEXT.FRIENDLINK');\n"
                 "try { fl.getLinks(); } catch (e) {\n"
                 "  Response.Write((e.number >>> 0).toString(16) + ' ' + (e.description.length > 0)); } %>"),
            "8002000e true");
  // 800401f3 is the platform's code for an invalid class string. The catch block spans several
  // page segments, as the loop did above.
  EXPECT_EQ(
      body("<% try { Server.CreateObject('No.SuchClass') } catch (e) { %><%= (e.number >>> 0).toString(16) %><% } %>"),
      "800401f3");
}

TEST_F(ScriptEngineTest, AnEndlessLoopIsStoppedAndTheEngineGoesOn) {
  // 300 ms is reported as "0.3 s", the text looked for below.
  services_.scriptTimeout = 300ms;
  auto started = std::chrono::steady_clock::now();
  // The inner catch swallows the stop error and the outer loop would start over, so one throw is
  // not enough to end this page.
  PageOutcome looped = run("<% var i = 0; while (true) { try { for (;;) i++; } catch (e) {} } %>");
  ASSERT_TRUE(looped.failure);
  EXPECT_TRUE(looped.failure->timedOut);
  EXPECT_EQ(looped.failure->line, 1);
  EXPECT_NE(looped.failure->message.find("0.3 s"), std::string::npos) << looped.failure->message;
  // Far above the 300 ms limit, so a slow machine passes and only a script that is not stopped
  // fails.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  // The same engine must run the next page normally, which needs the expired state cleared between
  // runs.
  EXPECT_EQ(body("<%= 1 + 1 %>"), "2");
}

TEST(ScriptEngineMemory, APageThatGrowsWithoutEndFailsAndTheEngineGoesOn) {
  host::WebApplication application;
  SessionStore sessions;
  PageServices services{application, sessions, 20000ms};
  ScriptEngine engine(16u * 1024 * 1024);
  // s doubles each round and the array keeps every copy. By the round that makes 8 MiB the copies
  // together come to about 16 MiB, the whole limit, so the page fails within some 23 rounds, long
  // before its 20 s are up.
  PageOutcome grown =
      engine.run(PageSource{"grow.page", "<% var s = 'x', all = [];\nfor (;;) { s = s + s; all.push(s); } %>"},
                 PageRequest{}, services);
  ASSERT_TRUE(grown.failure);
  EXPECT_FALSE(grown.failure->timedOut);
  EXPECT_EQ(grown.failure->line, 2);
  // Nothing catches the error here, so the engine's own allocation message must reach the outcome.
  EXPECT_NE(grown.failure->message.find("alloc failed"), std::string::npos) << grown.failure->message;
  // Shows that the memory of the failed page was given back, since this page runs in the same
  // heap.
  PageOutcome after = engine.run(PageSource{"after.page", "<%= [1, 2, 3].join('') %>"}, PageRequest{}, services);
  ASSERT_FALSE(after.failure);
  EXPECT_EQ(after.response.body, "123");
}

TEST_F(ScriptEngineTest, APageBusyInsideTheEnginesOwnFunctionsStopsAtItsTime) {
  // Each join is one long native step of the engine's own: a count of
  // instructions would not come round for minutes.
  services_.scriptTimeout = 500ms;
  // The first page lets the stop error out at once; the second catches it and tries to go on. Both
  // must end in a failure.
  for (const char* page :
       {"<% var a = []; while (true) a.push(new Array(100000).join('y')); %>",
        "<% var a = []; while (true) { try { a.push(new Array(100000).join('y')) } catch (e) {} } %>"}) {
    const auto started = std::chrono::steady_clock::now();
    PageOutcome stopped = run(page);
    ASSERT_TRUE(stopped.failure) << page;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << page;
  }
  EXPECT_EQ(body("<%= 1 + 1 %>"), "2");
}

TEST(ScriptEngineMemory, APageThatCatchesItsWayPastAFullHeapIsStoppedThere) {
  host::WebApplication application;
  SessionStore sessions;
  PageServices services{application, sessions, 600000ms};
  ScriptEngine engine(16u * 1024 * 1024);
  // base has 100000 characters, and adding i makes each string different; Duktape keeps equal
  // strings only once, so repeats would not fill the heap. At most 167 of them fit in 16 MiB.
  // Every allocation error is caught, so the page ends only because the engine's check also asks
  // whether memory is exhausted. The ten-minute limit keeps the clock out of it.
  PageOutcome full = engine.run(PageSource{"full.page",
                                           "<% var a = [], base = new Array(100001).join('y');\n"
                                           "for (var i = 0;; i++) { try { a.push(base + i) } catch (e) {} } %>"},
                                PageRequest{}, services);
  ASSERT_TRUE(full.failure);
  EXPECT_FALSE(full.failure->timedOut);
  // The figure is the limit given to the constructor, divided back into MiB.
  EXPECT_NE(full.failure->message.find("16 MiB of memory"), std::string::npos) << full.failure->message;
  PageOutcome after = engine.run(PageSource{"after.page", "<%= 'ok' %>"}, PageRequest{}, services);
  ASSERT_FALSE(after.failure) << after.failure->message;
}

TEST(ScriptEngineMemory, WhatOurObjectsBuildForAPageCountsAgainstItsHeap) {
  host::WebApplication application;
  SessionStore sessions;
  PageServices services{application, sessions, 60000ms};
  ScriptEngine engine(16u * 1024 * 1024);
  struct Case {
    const char* what;
    const char* page;
  };
  // Each page asks for far more than 16 MiB. Replace turns 100000 characters into 2000 copies
  // each, 200 million in all. Execute finds an empty match at about a million positions, each with
  // 60 groups. The last page writes 1048575 characters a time, so its answer would pass the limit
  // by the seventeenth write.
  const Case cases[] = {
      {"RegExp Replace",
       "<% var r = Server.CreateObject('VBScript.RegExp'); r.Pattern = '.'; r.Global = true;\n"
       "Response.Write(r.Replace(new Array(100001).join('x'), new Array(2001).join('$&')).length) %>"},
      {"RegExp Execute",
       "<% var r = Server.CreateObject('VBScript.RegExp'); r.Global = true;\n"
       "r.Pattern = '(' + new Array(60).join('()') + ')';\n"
       "Response.Write(r.Execute(new Array(1000001).join('x')).Count) %>"},
      {"the page's answer", "<% var s = new Array(1024 * 1024).join('y');\nfor (;;) Response.Write(s) %>"},
  };
  for (const Case& c : cases) {
    PageOutcome outcome = engine.run(PageSource{"result.page", c.page}, PageRequest{}, services);
    ASSERT_TRUE(outcome.failure) << c.what << ": " << outcome.response.body.size();
    EXPECT_FALSE(outcome.failure->timedOut) << c.what;
    // c.what is also the text expected in the message, which must name the operation that ran out.
    EXPECT_NE(outcome.failure->message.find(c.what), std::string::npos) << outcome.failure->message;
    EXPECT_NE(outcome.failure->message.find("of memory"), std::string::npos) << outcome.failure->message;
  }
  // Within the budget, each works as before.
  PageOutcome small =
      engine.run(PageSource{"small.page",
                            "<% var r = Server.CreateObject('VBScript.RegExp'); r.Pattern = 'b'; r.Global = true; %>"
                            "<%= r.Replace('abcb', '[$&]') %> <%= r.Execute('abcb').Count %>"},
                 PageRequest{}, services);
  ASSERT_FALSE(small.failure) << small.failure->message;
  // Each b is replaced by itself in brackets, and Execute finds the same two matches.
  EXPECT_EQ(small.response.body, "a[b]c[b] 2");
}

TEST_F(ScriptEngineTest, PagesDoNotSeeEachOthersGlobals) {
  EXPECT_EQ(body("<% var leftOver = 1; Object.prototype.polluted = 1; %>"), "");
  // The second value shows that built-in objects are fresh too, not just the variables. typeof is
  // used because reading an undeclared name directly would throw.
  EXPECT_EQ(body("<%= typeof leftOver %> <%= typeof ({}).polluted %>"), "undefined undefined");
}

TEST_F(ScriptEngineTest, ApplicationValuesAreSharedAndLocksEndWithThePage) {
  // This page leaves without Unlock; the next one must still be able to lock and update the store.
  EXPECT_EQ(body("<% Application.Lock(); Application.Value('hits', 41); Application.Value('name', '茶') %>"), "");
  // HITS finds the value stored as hits, so names ignore case: 41 + 1 gives 42. A name that was
  // never set reads as undefined.
  EXPECT_EQ(body("<% Application.Lock(); Application.Value('hits', Application('HITS') + 1); Application.Unlock() %>"
                 "<%= Application('hits') %> <%= Application.Value('name') %> <%= typeof Application('none') %>"),
            "42 茶 undefined");
  automation::Variant hits;
  // Native code reads the same store. The script's 42 arrives as a 16-bit integer because whole
  // numbers take the smallest form that fits.
  ASSERT_EQ(application_.application()->getValue("hits", &hits), automation::code::kOk);
  EXPECT_EQ(hits.asInt16(), 42);
}

TEST_F(ScriptEngineTest, SessionFollowsItsCookie) {
  // Using Session without a cookie starts a session, and its id comes back in newSessionId for the
  // server to send.
  PageOutcome first = run("<% Session.Value('who', 'me') %><%= Session('who') %>");
  ASSERT_TRUE(first.response.newSessionId);
  EXPECT_EQ(first.response.body, "me");
  PageRequest again;
  again.sessionId = first.response.newSessionId;
  PageOutcome second = run("<%= Session('who') %>", again);
  EXPECT_EQ(second.response.body, "me");
  // A request that brings a known id continues that session, so no new cookie is due.
  EXPECT_FALSE(second.response.newSessionId);
  // Without the id a page must not see the other visitor's value. A page that does not touch
  // Session, as in the last check, starts none.
  PageOutcome stranger = run("<%= typeof Session('who') %>");
  EXPECT_EQ(stranger.response.body, "undefined");
  EXPECT_FALSE(run("no session here").response.newSessionId);
}

TEST_F(ScriptEngineTest, RequestGivesQueryFormAndServerVariables) {
  PageRequest request;
  request.method = "POST";
  request.path = "/call.page";
  request.queryString = "domain=chayuan.example";
  request.query = {{"domain", "chayuan.example"}};
  request.form = {{"method", "getLinks"}};
  request.headers = {{"User-Agent", "test agent"}};
  request.remoteAddress = "127.0.0.1";
  // DOMAIN finds domain, so names ignore case. Plain Request('method') also finds the form field,
  // and QueryString() without a name gives the text as sent. HTTP_USER_AGENT is answered from the
  // User-Agent header.
  PageOutcome outcome =
      run("<%= Request.QueryString('DOMAIN') %>|<%= Request.Form('method') %>|<%= Request('method') %>|"
          "<%= typeof Request.QueryString('none') %>|<%= Request.ServerVariables('REQUEST_METHOD') %>|"
          "<%= Request.ServerVariables('HTTP_USER_AGENT') %>|<%= Request.ServerVariables('URL') %>|"
          "<%= Request.QueryString() %>",
          request);
  EXPECT_EQ(outcome.response.body,
            "chayuan.example|getLinks|getLinks|undefined|POST|test agent|/call.page|domain=chayuan.example");
}

TEST_F(ScriptEngineTest, VbArrayWrapsArraysAndReportsItsBounds) {
  // b is built from another VBArray and must hold the same elements. Its element 2 is an array, so
  // getItem hands it out as a VBArray, which is wrapped once more before its only element, 3, is
  // read.
  EXPECT_EQ(body("<% var a = new VBArray(['x', 2, [3]]); var b = new VBArray(a); %>"
                 "<%= a.lbound() %>..<%= a.ubound() %> <%= a.dimensions() %> <%= b.getItem(0) %> "
                 "<%= b.toArray().length %> <%= new VBArray(b.getItem(2)).toArray()[0] %>"),
            "0..2 1 x 3 3");
  // The low digits are the script error numbers: 9 for a subscript out of range here, and
  // hexadecimal d, 13, for the type mismatch below.
  EXPECT_EQ(body("<% try { new VBArray([1]).getItem(5) } catch (e) { %><%= (e.number >>> 0).toString(16) %><% } %>"),
            "800a0009");
  EXPECT_EQ(body("<% try { new VBArray('text') } catch (e) { %><%= (e.number >>> 0).toString(16) %><% } %>"),
            "800a000d");
}

}  // namespace
}  // namespace tevrak::web::script
