// Whom `tevrak serve` answers: only its own names in Host (a page of
// another site rebound to 127.0.0.1 is not), no work started for a page of
// another site, the token's redirect kept on this server, and an argument
// of the wrong type answered as the client's error. A server in this
// process on a free port of 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "testing/process_runner.h"
#include "testing/raw_connection.h"
#include "web/host_guard.h"
#include "web/web_server.h"

namespace tevrak {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing::RawConnection;

// Fixture around one server in this process. start() fills the options, builds the server and
// hands run() to a thread; call() wraps a JSON body into a request and passes it to exchange(),
// which sends it to the port the server reports. A test must call start() first, since port(),
// call() and exchange() dereference server_, which is empty until then.
class ServedGuards : public ::testing::Test {
 protected:
  // Stopping lets run() return. serving_ is declared after server_, so it is destroyed first and
  // joins its thread while the server object still exists. The check covers a test that never
  // called start().
  void TearDown() override {
    if (server_) server_->stop();
  }

  void start(const std::function<void(web::ServeOptions&)>& adjust = {}) {
    web::ServeOptions options;
    // Port 0 makes the system pick a free port; port() reads back which one it was.
    options.listen = {"127.0.0.1", 0};
    options.jobs = 2;
    options.pages = testing::sourceDirectory() / "samplepages";
    options.ratePerMinute = 0;
    // Runs after the defaults, so a test can override any of them, and before the server is built
    // from the options.
    if (adjust) adjust(options);
    server_.emplace(options);
    serving_ = std::jthread([this] { server_->run(); });
  }

  // One request as the bytes given, and its answer.
  std::string exchange(const std::string& request) {
    // A raw connection sends the header lines exactly as written, including malformed ones such as
    // "Host: [::1". Each request gets a connection of its own.
    RawConnection connection(server_->port());
    EXPECT_TRUE(connection.send(request));
    return connection.readAnswer();
  }

  // The headers are pasted in right after the request line, so each must end in \r\n; an empty
  // string adds none. The length is the body's size in bytes.
  std::string call(const std::string& body, const std::string& headers) {
    return exchange("POST /api/call HTTP/1.1\r\n" + headers + "Content-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }

  std::string port() const { return std::to_string(server_->port()); }

  std::optional<web::WebServer> server_;
  std::jthread serving_;
};

// A valid call: its first argument is bytes, written as an object with a "bytes" member, where
// plain text would be a JSON string. The last test sends such a string in its place.
const std::string kBianma = R"({"method":"bianma","args":[{"bytes":"YQ=="},"utf-8"]})";

// With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
// object. A plain-text answer therefore yields "" and fails the comparison instead of throwing.
std::string errorCode(const std::string& answer) {
  const Json body = Json::parse(testing::bodyOf(answer), nullptr, false);
  return body.is_object() && body.contains("error") ? body["error"]["code"].get<std::string>() : "";
}

TEST_F(ServedGuards, AnswerOnlyTheServersOwnNames) {
  // Only tevrak.lan is configured here, so the loopback names accepted below need no option.
  start([](web::ServeOptions& options) { options.hostNames = {"tevrak.lan"}; });
  struct Case {
    std::string host;
    int status;
  };
  // Accepted names match whatever their letter case, and the port need not be the server's own:
  // 8080 passes. Refused are names that merely begin with an accepted one, an address outside
  // loopback, an unclosed bracket and a port that is not a number.
  const Case cases[] = {
      {"127.0.0.1:" + port(), 200},
      {"localhost:" + port(), 200},
      {"LOCALHOST", 200},
      {"[::1]:" + port(), 200},
      {"127.0.0.5", 200},
      {"tevrak.lan:8080", 200},
      {"Tevrak.LAN", 200},
      {"evil.example:" + port(), 421},
      {"localhost.evil.example", 421},
      {"10.1.2.3", 421},
      {"tevrak.lan.evil.example", 421},
      {"[::1", 421},
      {"localhost:x", 421},
  };
  for (const Case& c : cases) {
    const std::string answer = call(kBianma, "Host: " + c.host + "\r\n");
    EXPECT_EQ(testing::statusOf(answer), c.status) << c.host << ": " << answer;
    // The API's refusal is JSON with an error code, unlike the plain text a page request gets.
    if (c.status == 421) {
      EXPECT_EQ(errorCode(answer), "0x80070005") << c.host;
    }
  }
  // Pages and files are refused as well, in plain text.
  const std::string page = exchange("GET /links.page HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(testing::statusOf(page), 421);
  // The refusal mentions the --host option.
  EXPECT_NE(testing::bodyOf(page).find("--host"), std::string::npos) << page;
  // A client with no Host at all is no browser.
  EXPECT_EQ(testing::statusOf(exchange("GET /healthz HTTP/1.0\r\n\r\n")), 200);
}

// checkedHostName() takes a name as given to the option, hostOfHeader() the value of a Host
// header. Both return lower case, and IPv6 addresses without brackets, so their results can be
// compared as plain strings.
TEST(HostNames, ForTheOptionAreNamesOrAddresses) {
  EXPECT_EQ(web::checkedHostName("Tevrak.LAN"), "tevrak.lan");
  EXPECT_EQ(web::checkedHostName("::1"), "::1");
  // "a:80" is refused although "::1" passes: a colon is accepted as part of an address, not as the
  // start of a port.
  for (const char* bad : {"", "a b", "a:80", "http://a", "a/b", "茶园.example"})
    EXPECT_THROW(web::checkedHostName(bad), automation::AutomationError) << bad;
  EXPECT_EQ(web::hostOfHeader("[2001:DB8::1]:80"), "2001:db8::1");
  EXPECT_EQ(web::hostOfHeader("Example.com"), "example.com");
  // Neither value yields a host: the first has text after the bracket that is no port, the second
  // a port with no name before it.
  EXPECT_FALSE(web::hostOfHeader("[::1]x"));
  EXPECT_FALSE(web::hostOfHeader(":80"));
}

TEST_F(ServedGuards, StartNoWorkForAPageOfAnotherSite) {
  start();
  const std::string host = "Host: 127.0.0.1:" + port() + "\r\n";
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  // Rows without Sec-Fetch-Site rest on Origin alone, which must be this server's own, port
  // included. A request with neither header passes, as command-line clients send neither.
  const Case cases[] = {
      {"curl, no browser", "", 200},
      {"the server's own page", "Sec-Fetch-Site: same-origin\r\nOrigin: http://127.0.0.1:" + port() + "\r\n", 200},
      {"typed into the address bar", "Sec-Fetch-Site: none\r\n", 200},
      {"another site", "Sec-Fetch-Site: cross-site\r\nOrigin: http://evil.example\r\n", 403},
      {"a sibling site", "Sec-Fetch-Site: same-site\r\n", 403},
      {"an older browser on another site", "Origin: http://evil.example\r\n", 403},
      {"an older browser on this one", "Origin: http://127.0.0.1:" + port() + "\r\n", 200},
      {"a sandboxed page", "Origin: null\r\n", 403},
  };
  for (const Case& c : cases) {
    const std::string answer = call(kBianma, host + c.headers);
    EXPECT_EQ(testing::statusOf(answer), c.status) << c.what << ": " << answer;
    if (c.status == 403) {
      EXPECT_EQ(errorCode(answer), "0x80070005") << c.what;
    }
  }
  // An image of another site does not start an audit.
  const std::string audit = exchange("GET /api/audit?domain=a.example HTTP/1.1\r\n" + host +
                                     "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n"
                                     "Sec-Fetch-Dest: image\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(testing::statusOf(audit), 403) << audit;
  // A link from another site opens a script page; a form there posts none.
  const std::string opened =
      exchange("GET /call.page HTTP/1.1\r\n" + host +
               "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(testing::statusOf(opened), 200) << opened;
  // The same fetch headers as the GET just above, so only the method and its form body turn 200
  // into 403.
  const std::string posted = exchange("POST /call.page HTTP/1.1\r\n" + host +
                                      "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n"
                                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n"
                                      "Connection: close\r\n\r\nmethod=x");
  EXPECT_EQ(testing::statusOf(posted), 403) << posted;
  // Files serve anyone: the link images are embedded by other sites.
  const std::string image =
      exchange("GET /linkimg/y.gif HTTP/1.1\r\n" + host +
               "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\nConnection: close\r\n\r\n");
  // The fixture sets no folder for link images, so the status is left open; the test only shows
  // that the request is not refused.
  EXPECT_NE(testing::statusOf(image), 403) << image;
}

TEST_F(ServedGuards, TheTokensRedirectStaysOnThisServer) {
  start([](web::ServeOptions& options) { options.token = "T"; });
  struct Case {
    const char* target;
    const char* location;
  };
  // Browsers read both "//host" and "/\host" as the address of another host, so a leading run of
  // slashes and backslashes must shrink to one slash. The token is cut out and other parameters
  // stay; when none is left the "?" goes too, as in "/?token=T" to "/".
  const Case cases[] = {
      {"/\\evil.example/?token=T", "/evil.example/"},
      {"//evil.example/?token=T", "/evil.example/"},
      {"/\\/\\evil.example/x?a=1&token=T", "/evil.example/x?a=1"},
      {"/links.page?token=T&domain=a.example", "/links.page?domain=a.example"},
      {"/?token=T", "/"},
  };
  for (const Case& c : cases) {
    const std::string answer =
        exchange(std::string("GET ") + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(testing::statusOf(answer), 303) << c.target << ": " << answer;
    EXPECT_EQ(testing::headerOf(answer, "Location"), c.location) << c.target;
  }
}

TEST_F(ServedGuards, TextWhereBytesAreExpectedIsTheClientsError) {
  start();
  // A JSON string stands where the method wants bytes. The mistake is in the request, hence 400
  // and not a 5xx status.
  const std::string answer = call(R"({"method":"bianma","args":["text, not bytes","utf-8"]})", "Host: 127.0.0.1\r\n");
  EXPECT_EQ(testing::statusOf(answer), 400) << answer;
  EXPECT_EQ(errorCode(answer), "0x800A0BB9") << answer;
}

}  // namespace
}  // namespace tevrak
