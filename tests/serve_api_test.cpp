// The server's JSON API, its token and its limits, and the refusal of
// private addresses, on a server in this process on a free port of
// 127.0.0.1 with the component from the build's registry.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "localweb/local_web_server.h"
#include "testing/process_runner.h"
#include "testing/served_web.h"
#include "testing/temporary_folder.h"
#include "web/web_server.h"

namespace tevrak {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class ServedApi : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
      ::unsetenv(name);
  }
  void TearDown() override {
    web_.stop();
    SetUp();
  }

  void start(const std::function<void(web::ServeOptions&)>& adjust = {}) {
    web::ServeOptions options;
    options.listen = {"127.0.0.1", 0};
    options.jobs = 4;
    options.pages = testing::sourceDirectory() / "samplepages";
    if (adjust) adjust(options);
    web_.start(options);
  }

  httplib::Client client() const { return web_.client(); }

  httplib::Result post(const std::string& path, const std::string& body, const httplib::Headers& headers = {},
                       const char* type = "application/json") {
    return client().Post(path.c_str(), headers, body, type);
  }

  // getHTML2 of url through the API: the page's text, or the description
  // of the failure that the method gives in its place.
  std::string getHtml(const std::string& url) { return fetch("getHTML2", url).back().get<std::string>(); }

  Json fetch(const std::string& method, const std::string& url) {
    auto answer = post("/api/call", Json{{"method", method}, {"args", {url, "utf-8"}}}.dump());
    if (!answer || answer->status != 200) return Json::array({"no answer"});
    return Json::parse(answer->body);
  }

  testing::ServedWeb web_;
};

void expectApiError(const httplib::Result& answer, int status, const std::string& codeText, const std::string& case_) {
  ASSERT_TRUE(answer) << case_;
  EXPECT_EQ(answer->status, status) << case_ << ": " << answer->body;
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << case_;
  const Json body = Json::parse(answer->body, nullptr, false);
  ASSERT_TRUE(body.is_object() && body.contains("error")) << case_ << ": " << answer->body;
  EXPECT_EQ(body["error"]["code"], codeText) << case_;
  EXPECT_FALSE(body["error"]["description"].get<std::string>().empty()) << case_;
}

TEST_F(ServedApi, CallAndPageAnswerAsTheCommandsPrint) {
  start();
  auto call = post("/api/call", R"({"method": "bianma", "args": [{"bytes": "1tA="}, "gbk"]})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);
  auto printed = testing::runProcess(testing::tevrakProgram(), {"call", "bianma", "@/dev/stdin", "gbk"},
                                     {.input = "\xd6\xd0", .environment = {}});
  EXPECT_EQ(call->body, printed.output);
  EXPECT_EQ(call->body, "\"中\"\n");

  const std::string document =
      R"({"calls": [{"method": "bianma", "args": [{"bytes": "1tA="}, "gbk"]}, {"method": "nosuch"}, )"
      R"({"method": "getLinks", "args": []}], "bound": true})";
  auto page = post("/api/page", document);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  auto pagePrinted =
      testing::runProcess(testing::tevrakProgram(), {"page", "-"}, {.input = document, .environment = {}});
  EXPECT_EQ(page->body, pagePrinted.output);

  auto health = client().Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(Json::parse(health->body)["status"], "ok");
}

TEST_F(ServedApi, PageShowsTheServersApplicationStoreAndRefusesValuesOfItsOwn) {
  start();
  automation::check(web_.server().application().application()->putValue("bdkzurl", automation::Variant::int16(1)));
  auto page = post("/api/page", R"({"calls": [], "bound": false})");
  ASSERT_TRUE(page);
  EXPECT_EQ(Json::parse(page->body)["application"], Json({{"bdkzurl", 1}}));
  expectApiError(post("/api/page", R"({"application": {"bdkzurl": 0}, "calls": []})"), 400, "0x80070057",
                 "application in the request");
}

TEST_F(ServedApi, ErrorsComeAsJsonWithFittingStatuses) {
  start();
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    const char* type;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"unknown method", "/api/call", R"({"method": "noSuchMethod", "args": []})", "application/json", 404,
       "0x80020006"},
      {"wrong argument count", "/api/call", R"({"method": "getLinks", "args": []})", "application/json", 400,
       "0x8002000E"},
      {"malformed JSON", "/api/call", R"({"method": )", "application/json", 400, "0x80070057"},
      {"not an object", "/api/call", "[1, 2]", "application/json", 400, "0x80070057"},
      {"args not an array", "/api/call", R"({"method": "wl", "args": 1})", "application/json", 400, "0x80070057"},
      {"an argument without a Variant form", "/api/call", R"({"method": "wl", "args": [{"a": 1}]})", "application/json",
       400, "0x80070057"},
      {"nesting beyond reason", "/api/call",
       R"({"method": "wl", "args": )" + std::string(100000, '[') + std::string(100000, ']') + "}", "application/json",
       400, "0x80070057"},
      {"wrong content type", "/api/call", R"({"method": "wl", "args": []})", "text/plain", 415, "0x80070057"},
      {"form content type", "/api/page", R"({"calls": []})", "application/x-www-form-urlencoded", 415, "0x80070057"},
      {"page without calls", "/api/page", R"({"bound": true})", "application/json", 400, "0x80070057"},
      {"oversize body", "/api/call", R"({"method": "wl", "args": [")" + std::string(1100000, 'x') + "\"]}",
       "application/json", 413, "0x80070057"},
      {"unknown route", "/api/nothing", "{}", "application/json", 404, "0x80020003"},
  };
  for (const Case& c : cases) expectApiError(post(c.path, c.body, {}, c.type), c.status, c.code, c.what);
  // A body of exactly the limit is taken (and then found not to be JSON).
  expectApiError(post("/api/call", std::string(1024 * 1024, ' ')), 400, "0x80070057", "a body at the limit");
}

TEST_F(ServedApi, EveryRouteNeedsTheTokenWhenThereIsOne) {
  start([](web::ServeOptions& options) { options.token = "s3cret-token"; });
  const std::string call = R"({"method": "bianma", "args": [{"bytes": "YQ=="}, "utf-8"]})";
  expectApiError(post("/api/call", call), 401, "0x80070005", "no token");
  expectApiError(post("/api/call", call, {{"Authorization", "Bearer s3cret-tokeN"}}), 401, "0x80070005", "wrong");
  expectApiError(post("/api/call", call, {{"Authorization", "Bearer s3cret-token-and-more"}}), 401, "0x80070005",
                 "longer");
  auto withToken = post("/api/call", call, {{"Authorization", "Bearer s3cret-token"}});
  ASSERT_TRUE(withToken);
  EXPECT_EQ(withToken->body, "\"a\"\n");
  for (const char* path : {"/", "/links.page", "/healthz", "/linkimg/y.gif", "/api/audit?domain=a.example"}) {
    auto refused = client().Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 401) << path;
    EXPECT_EQ(refused->body.find("s3cret"), std::string::npos) << path;
  }

  // Once in the address: a cookie for the browser, and the address again
  // without the token.
  auto once = client().Get("/links.page?domain=a.example&token=s3cret-token&x=1");
  ASSERT_TRUE(once);
  EXPECT_EQ(once->status, 303);
  EXPECT_EQ(once->get_header_value("Location"), "/links.page?domain=a.example&x=1");
  const std::string cookie = once->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("s3cret"), std::string::npos) << "the cookie holds the token's hex, not its text";
  const std::string pair = cookie.substr(0, cookie.find(';'));
  auto withCookie = client().Get("/healthz", {{"Cookie", "other=1; " + pair}});
  ASSERT_TRUE(withCookie);
  EXPECT_EQ(withCookie->status, 200);
  auto wrongOnce = client().Get("/healthz?token=guess");
  ASSERT_TRUE(wrongOnce);
  EXPECT_EQ(wrongOnce->status, 401);
}

TEST_F(ServedApi, AClientBeyondItsRateIsToldToWait) {
  start([](web::ServeOptions& options) { options.ratePerMinute = 5; });
  for (int i = 0; i < 5; ++i) {
    auto answer = client().Get("/healthz");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << i;
  }
  auto refused = client().Get("/healthz");
  ASSERT_TRUE(refused);
  expectApiError(refused, 429, "0x80070005", "sixth request");
  EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
}

TEST(ServeOptionsBeyondLoopback, NeedATokenToStart) {
  web::ServeOptions options;
  options.listen = {"0.0.0.0", 0};
  options.pages = testing::sourceDirectory() / "samplepages";
  EXPECT_THROW(web::WebServer{options}, automation::AutomationError);
  options.token = "t";
  EXPECT_TRUE(web::keepsToPublicAddresses(options));
  options.allowPrivate = true;
  EXPECT_FALSE(web::keepsToPublicAddresses(options));
  options.listen.host = "127.0.0.1";
  options.allowPrivate = false;
  EXPECT_FALSE(web::keepsToPublicAddresses(options));
}

// A page of this machine, and a "public" host that redirects to it through
// a proxy: the proxy is the operator's and trusted, the address it sends
// the request on to is checked.
class PrivateAddresses : public ServedApi {
 protected:
  localweb::LocalWebServer secret_{[](const localweb::ServedRequest&, localweb::ResponseWriter& writer) {
    writer.send({200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>the intranet's secret</p>"});
  }};
  localweb::LocalWebServer proxy_{[this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    if (request.host.starts_with("redirects.example")) {
      writer.send({302, "Found", {{"Location", secret_.origin() + "/"}}, ""});
    } else if (request.host.starts_with("public.example")) {
      writer.send({200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>public page</p>"});
    } else {
      writer.send({502, "Bad Gateway", {}, ""});
    }
  }};
};

TEST_F(PrivateAddresses, AreRefusedWhenTheServerKeepsToPublicOnes) {
  start([](web::ServeOptions& options) { options.publicAddressesOnly = true; });
  // getHTML folds the refusal as it folds any failure to connect.
  EXPECT_EQ(fetch("getHTML", secret_.origin() + "/"), Json::array({"错误", "utf-8"}));
  for (const std::string& url : {secret_.origin() + "/", "http://localhost:" + std::to_string(secret_.port()) + "/"}) {
    const std::string text = getHtml(url);
    EXPECT_EQ(text.find("secret"), std::string::npos) << url << ": " << text;
    EXPECT_NE(text.find("not a public address"), std::string::npos) << url << ": " << text;
  }
  ::setenv("http_proxy", proxy_.origin().c_str(), 1);
  EXPECT_NE(getHtml("http://public.example/").find("public page"), std::string::npos);
  const std::string redirected = getHtml("http://redirects.example/");
  EXPECT_EQ(redirected.find("secret"), std::string::npos) << redirected;
  EXPECT_NE(redirected.find("not a public address"), std::string::npos) << redirected;
  // The proxy is bypassed for the exempt host, which then connects itself.
  ::setenv("no_proxy", "localhost", 1);
  const std::string exempt = getHtml("http://localhost:" + std::to_string(secret_.port()) + "/");
  EXPECT_NE(exempt.find("not a public address"), std::string::npos) << exempt;
}

TEST_F(PrivateAddresses, AScriptPageIsKeptToPublicOnesByWhicheverNameItCreatesTheRequest) {
  testing::TemporaryFolder pages("api-pages");
  std::ofstream(pages.path() / "fetch.page")
      << "<% var names = ['MSXML2.ServerXMLHTTP', '{5B9E2C71-8A3D-4F60-B1E7-9C4D2A6F8E13}'];\n"
         "   for (var i = 0; i < names.length; ++i) {\n"
         "     var request = Server.CreateObject(names[i]);\n"
         "     request.open('GET', Request.QueryString('url'), false);\n"
         "     try { request.send(); Response.Write(request.responseText); } catch (e) { "
         "Response.Write(e.description); }\n"
         "     Response.Write('|');\n"
         "   } %>";
  start([&pages](web::ServeOptions& options) {
    options.publicAddressesOnly = true;
    options.pages = pages.path();
  });
  auto page = client().Get("/fetch.page?url=" + secret_.origin() + "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body.find("secret"), std::string::npos) << page->body;
  const std::size_t first = page->body.find("not a public address");
  ASSERT_NE(first, std::string::npos) << page->body;
  EXPECT_NE(page->body.find("not a public address", first + 1), std::string::npos) << page->body;
}

TEST_F(PrivateAddresses, AreReachedWhenAllowed) {
  start([](web::ServeOptions& options) { options.publicAddressesOnly = false; });
  EXPECT_NE(getHtml(secret_.origin() + "/").find("the intranet's secret"), std::string::npos);
  ::setenv("http_proxy", proxy_.origin().c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1", 1);
  EXPECT_NE(getHtml("http://redirects.example/").find("the intranet's secret"), std::string::npos);
}

}  // namespace
}  // namespace tevrak
