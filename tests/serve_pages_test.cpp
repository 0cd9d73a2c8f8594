// Script pages served over HTTP against the bundled sample web: the server
// runs in this process on a free port of 127.0.0.1, the sample web is the
// HTTP proxy of this process, and the component comes from the build's
// registry. Each test writes its own pages into a folder of its own.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "testing/process_runner.h"
#include "testing/sample_web_environment.h"
#include "testing/temporary_folder.h"
#include "web/web_server.h"

namespace tevrak {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::TemporaryFolder;

// Fixture that joins three parts: the sample web acting as HTTP proxy, a temporary folder of
// pages, and the server under test. SetUp() points the component's fetches at the sample web
// before a server exists; a test then writes its pages, calls start() and reads the answers with
// get(). start() must come before get(), which takes the port from server_.
class ServedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings belong to the process, not to one server, so they are made before start()
    // creates the worker threads that depend on them.
    testing::useHttpProxy(sampleWeb_.origin());
    testing::useServiceHosts(localweb::kBaiduStandIn, localweb::kGoogleStandIn, localweb::kPrCodeStandIn);
    // The bundled pages are copied, not served in place, so that tests can write pages beside them
    // without touching the source tree.
    fs::copy_file(testing::sourceDirectory() / "samplepages" / "links.page", folder_.path() / "links.page");
    fs::copy_file(testing::sourceDirectory() / "samplepages" / "call.page", folder_.path() / "call.page");
  }
  void TearDown() override {
    if (server_) server_->stop();
    // Assigning an empty thread joins the old one, so run() has returned before any member is
    // destroyed. It must follow stop(), or the join would wait for a server that is still running.
    serving_ = {};
  }

  // The defaults suit pages that finish; the endless-loop test shortens the timeout and the load
  // test raises the number of jobs. beforeRun gets the server after it is built and before its
  // thread starts, so routes are added while nothing is being served.
  void start(std::chrono::milliseconds scriptTimeout = 60s, unsigned jobs = 4,
             const std::function<void(web::WebServer&)>& beforeRun = {}) {
    web::ServeOptions options;
    options.listen = {"127.0.0.1", 0};
    options.jobs = jobs;
    options.pages = folder_.path();
    // Link images come from the source tree, so /linkimg/ works although the temporary folder
    // holds no such directory.
    options.linkImages = testing::sourceDirectory() / "linkimg";
    options.scriptTimeout = scriptTimeout;
    options.ratePerMinute = 0;  // the load below comes from one address
    server_.emplace(options);
    if (beforeRun) beforeRun(*server_);
    // The thread uses server_ through this, so server_ must stay in place until serving_ has been
    // joined.
    serving_ = std::jthread([this] { server_->run(); });
  }

  // Binary mode keeps the line ends as written, which the line numbers in error pages are checked
  // against. The stream is a temporary, closed at the end of the statement, so the file is
  // complete on return.
  void writePage(const std::string& name, const std::string& text) {
    std::ofstream(folder_.path() / name, std::ios::binary) << text;
  }

  // Each call builds its own client, so several threads may call it at once. The result is false
  // when no answer arrived, so tests check it before reading the status or body.
  httplib::Result get(const std::string& target) {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_connection_timeout(5s);
    client.set_read_timeout(60s);
    return client.Get(target.c_str());
  }

  // Members are destroyed in reverse order: the thread, the server, the folder, and last the
  // sample web, so the server never outlives the files and the proxy it uses.
  localweb::SampleWebServer sampleWeb_{
      localweb::SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt")};
  TemporaryFolder folder_;
  std::optional<web::WebServer> server_;
  std::jthread serving_;
};

// Counts occurrences that do not overlap: after a hit the search goes on behind it, so "aa" is
// found twice in "aaaa". The needle must not be empty, since the position would then never
// advance.
int count(const std::string& text, const std::string& needle) {
  int found = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++found;
  return found;
}

TEST_F(ServedPages, LinksPageDrawsThePartnerTableOfTheSampleWeb) {
  start();
  auto response = get("/links.page?domain=chayuan.example");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8");
  const std::string& page = response->body;
  // The three kinds of cell counted below add up to the partners: 14 linking back, 5 not, and 1
  // that could not be read make 20.
  EXPECT_EQ(count(page, "<tr class=\"partner\">"), 20);
  EXPECT_EQ(count(page, "<tr class=\"group\">"), 2);
  EXPECT_EQ(count(page, "<td class=\"back\"><img src=\"linkimg/y.gif\" /></td>"), 14);
  EXPECT_EQ(count(page, "<td class=\"back\"><img src=\"linkimg/n.gif\" /></td>"), 5);
  EXPECT_EQ(count(page, "<td class=\"back\"><span class=\"failed\""), 1);  // shici.example's unknown charset
  EXPECT_NE(page.find("<b id=\"linking-back\">14</b> / 20"), std::string::npos);
  // Each row: its number, the partner's address and name, its host, and the four cells.
  const std::regex row(
      "<tr class=\"partner\">\\s*<td class=\"num\">(\\d+)</td>\\s*<td class=\"site\"><a "
      "href=\"([^\"]+)\"[^>]*>([^<]+)</a>"
      "<br><small>([^<]+)</small></td>\\s*<td class=\"back\">.*?</td>\\s*<td class=\"num baidu\">([^<]*)</td>\\s*"
      "<td class=\"snapshot\">([^<]*)</td>\\s*<td class=\"pr\">(.*?)</td>\\s*</tr>");
  // Each match holds iterators into page, which refers to the response's body, so response must
  // not be reassigned while rows is in use.
  std::vector<std::smatch> rows;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(*it);
  // Stops the test here if a row did not match, since the lines below index up to rows[11].
  ASSERT_EQ(rows.size(), 20u);
  // Capture 1 is the printed number and counts from 1, so rows[0] must show "1" and rows[19] "20".
  // The other captures are 2 address, 3 name, 4 host, 5 Baidu count, 6 snapshot date and 7 the PR
  // cell.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][1].str(), std::to_string(i + 1));
  EXPECT_EQ(rows[0][2].str(), "http://www.shanshui.example/");
  EXPECT_EQ(rows[0][3].str(), "山水旅游网");
  EXPECT_EQ(rows[0][4].str(), "www.shanshui.example");
  EXPECT_EQ(rows[0][5].str(), "12300");
  // Yesterday, as the sample web's Baidu writes it.
  EXPECT_TRUE(std::regex_match(rows[0][6].str(), std::regex("20\\d\\d-\\d{1,2}-\\d{1,2}"))) << rows[0][6].str();
  EXPECT_NE(rows[0][7].str().find("src=\"http://prcode.sample.test/badge/pr6.html\""), std::string::npos);
  EXPECT_EQ(rows[9][5].str(), "56000");  // jianzhi.example
  EXPECT_EQ(rows[11][5].str(), "M");     // jingju.example: Baidu's verification page
  EXPECT_EQ(rows[6][6].str(), "1970-01-01");

  auto image = get("/linkimg/y.gif");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 200);
  EXPECT_EQ(image->get_header_value("Content-Type"), "image/gif");
  // The start of every GIF signature, GIF87a or GIF89a, so the body is an image and not an error
  // text.
  EXPECT_TRUE(image->body.starts_with("GIF8"));
}

TEST_F(ServedPages, TwoRequestsShareTheApplicationStore) {
  // The page reads, adds and writes between Lock and Unlock, so that two requests cannot both read
  // the same old count. On the first request the value is missing and "|| 0" makes the count 1.
  writePage("counter.page",
            "<% Application.Lock(); var n = (Application(\"visits\") || 0) + 1;\n"
            "Application.Value(\"visits\", n); Application.Unlock() %><%= n %>");
  start();
  auto first = get("/counter.page");
  auto second = get("/counter.page");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "1");
  EXPECT_EQ(second->body, "2");
  automation::Variant stored;
  // Reads the same store from C++, which shows that the value lives in the server's application
  // object and not in one page's script engine.
  ASSERT_EQ(server_->application().application()->getValue("visits", &stored), automation::code::kOk);
  EXPECT_EQ(stored.asInt16(), 2);
}

TEST_F(ServedPages, GetLinksResultReadsThroughVbArray) {
  writePage("vbarray.page",
            "<% var fl = Server.CreateObject(\"TevrakExt.friendLink\");\n"
            "var result = new VBArray(fl.getLinks(\"chayuan.example\"));\n"
            "var parts = result.toArray(), entries = new VBArray(parts[0]);\n"
            "var first = new VBArray(entries.getItem(1)).toArray(); %>"
            "<%= result.lbound() %> <%= result.ubound() %> <%= result.dimensions() %> <%= parts[1] %> <%= parts[2] %> "
            "<%= entries.ubound() %> <%= typeof entries.getItem(0) %> <%= first[0] %> <%= first[1] %> "
            "<%= typeof fl.getLinks(\"no-links.example\") %>");
  start();
  auto response = get("/vbarray.page");
  ASSERT_TRUE(response);
  // The result has one dimension with bounds 0 to 2. Its first part is the array of entries, whose
  // upper bound is 20 and whose element 0 is undefined, so partners are numbered from 1.
  // getItem(1) is thus the same partner as the first row of links.page.
  EXPECT_EQ(response->body, "0 2 1 20 3 20 undefined http://www.shanshui.example/ 山水旅游网 object");
}

TEST_F(ServedPages, GetHtmlWritesTheCharsetBackIntoThePagesVariable) {
  writePage(
      "encode.page",
      "<% var fl = Server.CreateObject(\"TevrakExt.friendLink\");\n"
      "var enc = \"utf-8\", domain = \"chayuan.example\";\n"
      "var pair = new VBArray(fl.getHTML(\"http://chayuan.example/\", enc)).toArray();\n"
      "function inner() { var local = \"big5\"; fl.getHTML(\"http://www.shanshui.example/\", local); return local; }\n"
      "fl.getLinks(domain);\n"
      "%><%= enc %> <%= pair[1] %> <%= inner() %> <%= pair[0].indexOf(\"茶园\") >= 0 %> <%= domain %>");
  start();
  auto response = get("/encode.page");
  ASSERT_TRUE(response);
  // enc goes in as "utf-8" and comes back as "gb2312", the same charset the result reports. Inside
  // inner() a local variable goes from "big5" to "utf-8", so the write-back reaches function
  // variables too. domain, passed to getLinks, keeps its value.
  EXPECT_EQ(response->body, "gb2312 gb2312 utf-8 true chayuan.example");
}

TEST_F(ServedPages, AMethodErrorIsCaughtInTheScript) {
  writePage("caught.page",
            "<% var fl = Server.CreateObject(\"TevrakExt.friendLink\");\n"
            "try { fl.wl(\"chayuan\", \"http://shici.example/\"); } catch (e) { %>"
            "<%= (e.number >>> 0).toString(16) %>|<%= e.description.indexOf(\"x-no-such-charset\") >= 0 %><% } %>");
  start();
  auto response = get("/caught.page");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  // The script sees the error number as a signed integer; ">>> 0" makes it unsigned, so it prints
  // as 800a0bb9 and not as a negative number. The description names the charset that could not be
  // decoded.
  EXPECT_EQ(response->body, "800a0bb9|true");
}

TEST_F(ServedPages, UncaughtAndSyntaxErrorsAnswer500NamingFileAndLine) {
  writePage("uncaught.page",
            "<html>\n<body>\n<% var fl = Server.CreateObject(\"TevrakExt.friendLink\");\n"
            "fl.wl(\"chayuan\", \"http://shici.example/\"); %>\n</body>");
  writePage("syntax.page", "<p>\n<% if (true) { %>\n<p>never closed\n");
  // The error text contains markup, which must reach the browser escaped, or a page's error
  // message could run as a script.
  writePage("markup.page", "<% throw new Error(\"<script>alert(1)</script>\") %>");
  start();
  auto uncaught = get("/uncaught.page");
  ASSERT_TRUE(uncaught);
  EXPECT_EQ(uncaught->status, 500);
  EXPECT_NE(uncaught->body.find("<b>uncaught.page</b>, line 4"), std::string::npos) << uncaught->body;
  EXPECT_NE(uncaught->body.find("error 0x800A0BB9"), std::string::npos);
  EXPECT_EQ(uncaught->body.find("</body>\n</body>"), std::string::npos);  // none of the page's own output

  auto syntax = get("/syntax.page");
  ASSERT_TRUE(syntax);
  EXPECT_EQ(syntax->status, 500);
  // Only the word "line" is checked, not a number: the brace is missing, so the place where the
  // parser notices it is a detail of the parser.
  EXPECT_NE(syntax->body.find("<b>syntax.page</b>, line"), std::string::npos) << syntax->body;
  EXPECT_NE(syntax->body.find("SyntaxError"), std::string::npos);

  auto markup = get("/markup.page");
  ASSERT_TRUE(markup);
  EXPECT_EQ(markup->body.find("<script>"), std::string::npos);
  EXPECT_NE(markup->body.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(ServedPages, AnEndlessLoopIsStoppedAndTheServerStillAnswers) {
  // The inner loop sits in a try inside an outer endless loop, so a timeout raised as an ordinary
  // script exception would be caught and the page would go on. The stop has to get past the catch.
  writePage("loop.page", "<p>before</p>\n<% for (;;) { try { while (true) {} } catch (e) {} } %>");
  writePage("hello.page", "hello");
  // Two jobs for two looping requests: while both run, no worker is free.
  start(500ms, 2);
  auto started = std::chrono::steady_clock::now();
  std::vector<std::jthread> loops;
  std::vector<int> statuses(2);
  // Each thread writes only its own element, so the vector needs no lock. i is captured by value
  // because the loop changes it while the threads run.
  for (int i = 0; i < 2; ++i) loops.emplace_back([&, i] { statuses[i] = get("/loop.page")->status; });
  // Has to come before statuses is read, as the elements are final only once both threads have
  // ended.
  loops.clear();  // joins
  EXPECT_EQ(statuses, (std::vector<int>{500, 500}));
  // A generous bound for a limit of 500 ms, so that a slow machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  auto looped = get("/loop.page");
  ASSERT_TRUE(looped);
  EXPECT_NE(looped->body.find("Script timed out"), std::string::npos);
  // The loop stands on the second line of loop.page, behind the paragraph.
  EXPECT_NE(looped->body.find("line 2"), std::string::npos);
  // Both workers ran a loop; both go on.
  for (int i = 0; i < 4; ++i) {
    auto hello = get("/hello.page");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->body, "hello");
  }
}

TEST_F(ServedPages, CallPageCallsAMethodFromAForm) {
  start();
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(60s);
  // The form carries the method's name, the number of arguments, and the arguments as a1, a2 and
  // so on. The charset is sent as utf-8 and the page shows gb2312, so the value written back is
  // what it displays.
  auto response = client.Post("/call.page", "method=getHTML&count=2&a1=http%3A%2F%2Fchayuan.example%2F&a2=utf-8",
                              "application/x-www-form-urlencoded");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_NE(response->body.find("<code>gb2312</code>"), std::string::npos);
  EXPECT_NE(response->body.find("茶园"), std::string::npos);
  // With a count of 0 getLinks gets no domain, and the page shows the wrong number of arguments as
  // an error in its own text.
  response = client.Post("/call.page", "method=getLinks&count=0", "application/x-www-form-urlencoded");
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("错误 0x8002000E"), std::string::npos) << response->body;
}

TEST_F(ServedPages, NothingOutsideTheFolderIsServed) {
  // The file really exists, so its 404 below shows that names starting with a dot are refused, not
  // merely that nothing was found.
  writePage(".hidden.page", "secret");
  writePage("style.css", "p{}");
  start();
  for (const char* target :
       {"/../etc/passwd", "/.hidden.page", "/%2e%2e/etc/passwd", "/missing.page", "/linkimg/x.gif"}) {
    // The parent folder is tried both plainly and percent-encoded, since a check made before
    // decoding would miss the second form.
    auto response = get(target);
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(response->status, 404) << target;
  }
  auto style = get("/style.css");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
  auto index = get("/");
  ASSERT_TRUE(index);
  EXPECT_NE(index->body.find("href=\"/links.page\""), std::string::npos);
  // The list of pages must not give away a file that the server refuses to serve.
  EXPECT_EQ(index->body.find("hidden"), std::string::npos);
}

TEST_F(ServedPages, RoutesAddedBeforeRunComeBeforeThePages) {
  // A file with the same name as the route, so that the answer tells which of the two was chosen:
  // "ok" can come only from the route.
  writePage("status", "a file of the folder");
  start(60s, 2, [](web::WebServer& server) {
    server.http().Get("/status", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("ok", "text/plain");
    });
  });
  auto health = get("/status");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->body, "ok");
  auto page = get("/links.page");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// 32 requests at a time on links.page (each runs about 70 calls of the
// component against the sample web): first 32 at once, each of which must
// draw the table, then wrk for a few seconds: no error, nothing but 200.
// (How many requests wrk completes in its time depends on the machine's
// load, so only the first part counts them.) Under ASan the process's exit
// also checks for leaks.
TEST_F(ServedPages, ThirtyTwoConcurrentRequestsOfLinksPage) {
  if (!fs::exists("/usr/bin/wrk")) GTEST_SKIP() << "wrk is not installed (scripts/test installs it)";
  // As many jobs as clients, so that all 32 requests can be worked on at once instead of waiting
  // in a queue.
  start(60s, 32);
  std::atomic<int> drawn{0};
  {
    // The block's end destroys the threads and so joins them; only then is drawn final and may be
    // compared.
    std::vector<std::jthread> clients;
    for (int i = 0; i < 32; ++i) {
      clients.emplace_back([&] {
        auto page = get("/links.page?domain=chayuan.example");
        // A request that fails in any way just leaves the count short, so no thread touches an
        // empty result and the check is made once, on the test's own thread.
        if (page && page->status == 200 && page->body.find("shanshui.example") != std::string::npos) ++drawn;
      });
    }
  }
  EXPECT_EQ(drawn, 32);
  std::string url = server_->origin() + "/links.page?domain=chayuan.example";
  testing::ProcessOptions bounded;
  // Bounds the whole wrk process, well above its 4 s of load plus the 60 s a single request may
  // take.
  bounded.timeLimit = 120s;
  auto result =
      testing::runProcess("/usr/bin/wrk", {"-t", "4", "-c", "32", "-d", "4s", "--timeout", "60s", url}, bounded);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // wrk prints these two lines only when there was something to report, so their absence means
  // that no request failed.
  EXPECT_EQ(result.output.find("Non-2xx"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Socket errors"), std::string::npos) << result.output;
  // The server still answers a page of its own after the load.
  auto after = get("/links.page?domain=chayuan.example");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

}  // namespace
}  // namespace tevrak
