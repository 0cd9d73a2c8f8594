/*
 * Runs performGet against servers on the loopback interface and checks both ends: the response or
 * error the caller gets, and the requests that arrived. The fixture clears the proxy and TEVRAK
 * variables around each test, so a test that needs a proxy, an authority or a body limit sets it
 * through environment_. Server handlers answer through a ResponseWriter and may record into a
 * RequestLog, which the test reads once the exchange is over. get is used where an exchange should
 * succeed and failureOf where it should throw; SilentListener and unusedPort supply addresses
 * where connecting fails.
 */
#include "platform/http_exchange.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "automation/automation_error.h"
#include "automation/unique_handle.h"
#include "localweb/local_web_server.h"
#include "platform/http_header.h"

namespace tevrak::platform {
namespace {

using namespace std::chrono_literals;
using automation::AutomationError;
using localweb::LocalWebServer;
using localweb::Response;
using localweb::ResponseWriter;
using localweb::ServedRequest;
namespace code = automation::code;

// The limits of every test that is not about time-outs: they only bound a
// test when something is wrong, since each exchange ends as soon as the
// local server has answered or misbehaved. Short limits here made a
// failure under load (a TLS handshake with a plain server answered after
// half a second) read as a time-out.
const HttpTimeouts kBound{20s, 20s, 20s, 20s};

// Clears the settings libcurl and performGet read, for the length of a test,
// so that the machine's own proxy never takes part.
class CleanEnvironment {
 public:
  // Saves only the variables that are set, so that the destructor can tell an absent one from an
  // empty one. The value is copied before unsetenv, because the pointer from getenv need not stay
  // valid after the environment changes.
  CleanEnvironment() {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      ::unsetenv(name);
    }
  }
  // Walks all the names and not just the saved ones, so that a variable which a test set, and
  // which was absent before, is removed again.
  ~CleanEnvironment() {
    for (const char* name : kNames) {
      if (const auto found = saved_.find(name); found != saved_.end()) {
        ::setenv(name, found->second.c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  // Only the names in kNames are put back afterwards; any other name set through here would stay
  // set for the tests that follow.
  void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  // A variable left out of this list is neither cleared nor restored, so a new setting that
  // performGet reads from the environment belongs here too.
  static constexpr const char* kNames[] = {"http_proxy",      "HTTP_PROXY",   "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",       "ALL_PROXY",    "no_proxy",    "NO_PROXY",
                                           "TEVRAK_MAX_BODY", "TEVRAK_CA_PEM"};
  std::map<std::string, std::string> saved_;
};

// The requests a server received, for tests that look at the wire.
class RequestLog {
 public:
  void add(const ServedRequest& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  // Returns a copy made under the lock, so the caller can go through it while the server is still
  // adding. The order is that in which the handlers called add.
  std::vector<ServedRequest> all() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Mutable because all() is const and still has to lock.
  mutable std::mutex mutex_;
  std::vector<ServedRequest> requests_;
};

// Gives UniqueHandle a closing function with no result. The -1 in the alias below is what socket
// returns on failure, so a failed call shows up in the test !socket_.
inline void closeSocket(int descriptor) noexcept { ::close(descriptor); }
using Socket = automation::UniqueHandle<int, &closeSocket, -1>;

// Port and address are stored in network byte order. Port 0 lets the kernel choose a free port at
// bind, which getsockname then reveals.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A listening socket that never accepts: the kernel completes handshakes into
// its backlog until that is full, then drops them.
class SilentListener {
 public:
  // Binds to a port of the kernel's choosing and reads it back, so that tests never compete for a
  // fixed number.
  explicit SilentListener(int backlog) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!socket_) throw std::runtime_error("socket failed");
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // The || runs the calls in this order and stops at the first failure. getsockname has to come
    // after bind, which assigns the port, and it overwrites address with the result.
    if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_.get(), backlog) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("bind or listen failed");
    }
    port_ = ntohs(address.sin_port);
  }
  // Connects once, so that a listener with backlog 0 is full afterwards and
  // drops the handshakes of every later client.
  void fillBacklog() {
    Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(port_);
    // Succeeds although nobody accepts, since the kernel completes the handshake on its own while
    // the backlog has room.
    if (::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("connect failed");
    }
    // The listener takes over the client socket, so the connection stays open for as long as the
    // listener lives.
    fillers_.push_back(std::move(client));
  }
  // A numeric address leaves no name to resolve, so a time-out here belongs to the connecting
  // phase.
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  Socket socket_;
  std::uint16_t port_ = 0;
  std::vector<Socket> fillers_;
};

// A port with nothing listening: bound, then released.
std::uint16_t unusedPort() {
  // The socket is bound but never listens, and it is released when the function returns; a
  // connection to the port is then refused unless another program has taken it meanwhile.
  Socket probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Takes the headers before the time-outs, while failureOf takes them the other way round.
HttpResponse get(const std::string& url, HttpHeaders headers = {}, HttpTimeouts timeouts = kBound) {
  return performGet(HttpRequest{url, std::move(headers), timeouts});
}

// The error performGet throws, or a test failure when it succeeds.
AutomationError failureOf(const std::string& url, HttpTimeouts timeouts = kBound, HttpHeaders headers = {}) {
  try {
    get(url, std::move(headers), timeouts);
  } catch (const AutomationError& error) {
    // Returned as a copy, because the caught object does not outlive the handler. Exceptions of
    // another type are not caught and fail the test through the framework.
    return error;
  }
  // ADD_FAILURE marks the test as failed but lets it go on, so an error still has to be returned.
  ADD_FAILURE() << "no error from " << url;
  return AutomationError::failure("no error");
}

// The tests pass no Content-Length here: send adds one that fits the body, which the test of
// unchanged bodies checks.
Response answer(int status, std::string reason, localweb::HeaderList headers, std::string body) {
  Response response;
  response.status = status;
  response.reason = std::move(reason);
  response.headers = std::move(headers);
  response.body = std::move(body);
  return response;
}

// The framework builds a new fixture for each test, so the environment is cleared before the body
// runs and restored after it, even when an ASSERT leaves the test early.
class HttpExchangeTest : public ::testing::Test {
 protected:
  CleanEnvironment environment_;
};

TEST_F(HttpExchangeTest, SendsExactlyTheCallersHeadersAndHost) {
  // Declared before the server on purpose, here and in the tests below: locals are destroyed in
  // reverse order, so the server, whose handler refers to log, goes first.
  RequestLog log;
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    log.add(request);
    writer.send(answer(200, "OK", {}, "ok"));
  });
  const std::string port = std::to_string(server.port());
  // Each entry probes one rule: a name in lower case, an empty value that needs libcurl's special
  // form, an Accept that must replace the suppression of libcurl's own, and a value that itself
  // contains a colon.
  const HttpHeaders given{{"user-agent", "Tester/1.0"}, {"X-Empty", ""}, {"Accept", "text/html"}, {"X-Last", "a: b"}};

  get(server.origin() + "/none");
  get(server.origin() + "/given", given);
  // From here on the same server acts as the proxy, so proxied.test can be asked for without being
  // looked up.
  environment_.set("http_proxy", server.origin());
  get("http://proxied.test/none");
  get("http://proxied.test/given", given);

  const auto requests = log.all();
  ASSERT_EQ(requests.size(), 4u);
  const localweb::HeaderList hostOnly{{"Host", "127.0.0.1:" + port}};
  localweb::HeaderList hostAndGiven{{"Host", "127.0.0.1:" + port}};
  hostAndGiven.insert(hostAndGiven.end(), given.begin(), given.end());
  // Compares the whole list, so an added header, a changed spelling or a different order fails as
  // well as a missing one.
  EXPECT_EQ(requests[0].headers, hostOnly);
  EXPECT_EQ(requests[1].headers, hostAndGiven);
  EXPECT_EQ(requests[0].target, "/none");
  // Through the proxy: the same headers, and no Proxy-Connection of libcurl's.
  EXPECT_EQ(requests[2].headers, (localweb::HeaderList{{"Host", "proxied.test"}}));
  // Host is the only difference expected through the proxy, so the list is reused with its first
  // entry changed. The target, in contrast, becomes the full address, as the check on
  // requests[3].target shows.
  hostAndGiven.front().second = "proxied.test";
  EXPECT_EQ(requests[3].headers, hostAndGiven);
  EXPECT_EQ(requests[3].target, "http://proxied.test/given");
}

TEST_F(HttpExchangeTest, RefusesHeadersThatWouldInjectLinesBeforeSendingAnything) {
  RequestLog log;
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    log.add(request);
    writer.send(answer(200, "OK", {}, ""));
  });
  // One set breaks the line in the value, the other in the name, since either could start a new
  // header line.
  for (const HttpHeaders& headers : {HttpHeaders{{"X-A", "1\r\nX-Injected: 2"}}, HttpHeaders{{"X-A\nX-B", "1"}}}) {
    EXPECT_EQ(failureOf(server.origin() + "/", kBound, headers).code(), code::kInvalidArgument);
  }
  // An empty log shows that the refusal came before any request was sent.
  EXPECT_TRUE(log.all().empty());
}

TEST_F(HttpExchangeTest, ReportsStatusHeadersAndTheBodyUnchanged) {
  std::string binary;
  // Holds each byte value once, NUL, CR and LF included, so a body treated as text or as a C
  // string anywhere would come back changed.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  std::string large(6 * 1024 * 1024, '\0');
  // The seed is fixed, so the 6 MiB are the same in each run and a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : large) c = static_cast<char>(random());
  std::map<std::string, std::string> bodies{{"/empty", ""}, {"/binary", binary}, {"/large", large}};

  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    // This body has to be pieced together from its chunks, where the other answers announce their
    // length.
    if (request.path == "/chunked") {
      writer.sendChunked(answer(200, "OK", {}, large), 70000, localweb::ChunkedEnding::Complete);
      return;
    }
    if (request.path == "/missing") {
      // Sends one name twice in different case, and a padded value, for the findHeader checks
      // below.
      writer.send(answer(404, "Not Found", {{"X-Twice", "1"}, {"x-twice", "2"}, {"X-Spaced", "  v  "}}, "gone"));
      return;
    }
    writer.send(answer(200, "OK", {{"Content-Type", "application/octet-stream"}}, bodies.at(request.path)));
  });

  for (const auto& [path, body] : bodies) {
    const HttpResponse response = get(server.origin() + path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, body) << path;
    EXPECT_EQ(findHeader(response, "content-length"), std::to_string(body.size())) << path;
  }
  EXPECT_EQ(get(server.origin() + "/chunked").body, large);

  const HttpResponse missing = get(server.origin() + "/missing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.statusText, "Not Found");
  // Repeated headers are joined with a comma in the order they arrived, even when their spelling
  // differs; the next check shows that blanks around a value are dropped.
  EXPECT_EQ(findHeader(missing, "X-TWICE"), "1, 2");
  EXPECT_EQ(findHeader(missing, "x-spaced"), "v");
  EXPECT_EQ(missing.body, "gone");
  EXPECT_EQ(missing.finalUrl, server.origin() + "/missing");
}

TEST_F(HttpExchangeTest, PercentEncodesTheAddressOnTheWire) {
  RequestLog log;
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    log.add(request);
    writer.send(answer(200, "OK", {}, ""));
  });
  get(server.origin() + "/\xE4\xB8\xAD\xE6\x96\x87 page?q=\xC3\xA9&x=%41");
  ASSERT_EQ(log.all().size(), 1u);
  // The UTF-8 bytes and the space are encoded, while the existing %41 stays as it is: it is
  // neither decoded to "A" nor encoded again to "%2541".
  EXPECT_EQ(log.all()[0].target, "/%E4%B8%AD%E6%96%87%20page?q=%C3%A9&x=%41");

  environment_.set("http_proxy", server.origin());
  get("http://\xE4\xBE\x8B\xE5\xAD\x90.test/");  // whatever the process locale
  ASSERT_EQ(log.all().size(), 2u);
  // A host name cannot be percent-encoded, so it goes out in its ASCII "xn--" form. The proxy set
  // above makes the invented name reachable.
  EXPECT_EQ(log.all()[1].host, "xn--fsqu00a.test");
}

// Answers /hop/N with a 301 to /hop/N-1, and /hop/0 with the page.
void redirectChain(const ServedRequest& request, ResponseWriter& writer) {
  if (request.path.starts_with("/hop/")) {
    // Skips the five characters of "/hop/". For /hop/3 this gives 3, and the answer points to
    // /hop/2 with a relative Location, so the client has to resolve it against the current
    // address.
    const int left = std::stoi(request.path.substr(5));
    if (left > 0) {
      writer.send(answer(301, "Moved Permanently",
                         {{"Location", "/hop/" + std::to_string(left - 1)}, {"X-Hop", std::to_string(left)}}, "moved"));
      return;
    }
    writer.send(answer(200, "OK", {{"X-Final", "yes"}}, "landed"));
    return;
  }
  if (request.path == "/to-ftp") {
    writer.send(answer(302, "Found", {{"Location", "ftp://127.0.0.1/file"}}, ""));
    return;
  }
  if (request.path == "/not-modified") {
    // Carries a Location although 304 is not a redirect status, so performGet must return it and
    // not follow it.
    writer.send(answer(304, "Not Modified", {{"Location", "/hop/0"}}, ""));
    return;
  }
  writer.send(answer(404, "Not Found", {}, ""));
}

TEST_F(HttpExchangeTest, FollowsUpToTenRedirectsAndReportsTheFinalResponse) {
  LocalWebServer server(redirectChain);
  // /hop/N needs exactly N redirects, so 10 is the last count that is allowed.
  for (int hops : {1, 3, 10}) {
    const HttpResponse response = get(server.origin() + "/hop/" + std::to_string(hops));
    EXPECT_EQ(response.status, 200) << hops;
    EXPECT_EQ(response.body, "landed") << hops;
    EXPECT_EQ(findHeader(response, "X-Final"), "yes") << hops;
    EXPECT_EQ(findHeader(response, "X-Hop"), std::nullopt) << hops;  // no header of a 301 leaks through
    EXPECT_EQ(response.finalUrl, server.origin() + "/hop/0") << hops;
    // The way there, hop by hop, from the address asked for.
    ASSERT_EQ(response.redirects.size(), static_cast<std::size_t>(hops));
    // The list holds the addresses that redirected, not the one that answered: for 3 hops it is
    // /hop/3, /hop/2, /hop/1, while finalUrl is /hop/0.
    EXPECT_EQ(response.redirects.front().url, server.origin() + "/hop/" + std::to_string(hops));
    EXPECT_EQ(response.redirects.back().url, server.origin() + "/hop/1");
    EXPECT_EQ(response.redirects.back().status, 301);
  }
  EXPECT_TRUE(get(server.origin() + "/hop/0").redirects.empty());
  // One redirect too many: after ten of them /hop/1 is fetched, and it answers with a 301 again.
  const AutomationError tooMany = failureOf(server.origin() + "/hop/11");
  EXPECT_EQ(tooMany.code(), code::kHttpRedirectFailed);
  EXPECT_NE(tooMany.description().find("more than 10 redirects"), std::string::npos) << tooMany.description();
  EXPECT_EQ(failureOf(server.origin() + "/to-ftp").code(), code::kHttpRedirectFailed);
  EXPECT_EQ(get(server.origin() + "/not-modified").status, 304);
}

TEST_F(HttpExchangeTest, ServesManyHostsThroughTheProxyAndRedirectsBetweenThem) {
  RequestLog log;
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    log.add(request);
    if (request.host == "one.test") {
      // Leads to another host and another port, so the second hop no longer has the origin of the
      // first.
      writer.send(answer(301, "Moved Permanently", {{"Location", "http://two.test:8080/landing?from=one"}}, ""));
      return;
    }
    writer.send(answer(200, "OK", {}, request.host + " " + request.path));
  });
  environment_.set("http_proxy", server.origin());

  for (const std::string host : {"a.test", "www.example.com", "sub.domain.example.org:8081"}) {
    // The handler sees the host without its port, so the expected text is cut at the colon.
    // Without a colon find gives npos and substr keeps the whole name. The last host thus yields
    // "sub.domain.example.org /page?x=1".
    EXPECT_EQ(get("http://" + host + "/page?x=1").body, host.substr(0, host.find(':')) + " /page?x=1");
  }

  const HttpHeaders headers{{"Cookie", "secret=1"}, {"Authorization", "Basic eDp5"}, {"X-Custom", "kept"}};
  const HttpResponse response = get("http://one.test/start", headers);
  EXPECT_EQ(response.body, "two.test /landing?from=one");
  EXPECT_EQ(response.finalUrl, "http://two.test:8080/landing?from=one");
  const auto requests = log.all();
  // Three requests from the loop, then /start and the page it redirects to, which makes
  // requests[3] and requests[4] the two hops.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[3].header("Cookie"), "secret=1");
  // Credentials stay with the host they were meant for.
  EXPECT_EQ(requests[4].headerNames(), (std::vector<std::string>{"Host", "X-Custom"}));
  EXPECT_EQ(requests[4].header("Host"), "two.test:8080");
}

// The local server as an https site through a CONNECT tunnel: trusted only
// through TEVRAK_CA_PEM, and only for the names its certificate holds.
TEST_F(HttpExchangeTest, HttpsThroughTheProxyTrustsOnlyTheAuthorityItIsGiven) {
  RequestLog log;
  localweb::ServerOptions options;
  const std::vector<std::string> names{"secure.test", "www.secure.test"};
  options.tls = std::make_shared<const localweb::TlsIdentity>(names);
  LocalWebServer server(
      [&](const ServedRequest& request, ResponseWriter& writer) {
        log.add(request);
        writer.send(answer(200, "OK", {}, request.host + " " + request.path + (request.secure ? " tls" : "")));
      },
      options);
  environment_.set("https_proxy", server.origin());

  // The fixture has removed TEVRAK_CA_PEM, so nothing vouches for the server's certificate yet.
  const AutomationError untrusted = failureOf("https://secure.test/");
  EXPECT_EQ(untrusted.code(), code::kHttpSecureFailure) << untrusted.description();

  // The variable is read on each call, so it takes effect on a thread that has already made a
  // request without it.
  environment_.set("TEVRAK_CA_PEM", options.tls->authorityPem());
  EXPECT_EQ(get("https://secure.test/a?b=1").body, "secure.test /a?b=1 tls");
  const HttpResponse again = get("https://www.secure.test/");
  EXPECT_EQ(again.body, "www.secure.test / tls");
  EXPECT_EQ(again.finalUrl, "https://www.secure.test/");
  // A name the certificate does not hold.
  const AutomationError otherName = failureOf("https://other.test/");
  EXPECT_EQ(otherName.code(), code::kHttpSecureFailure) << otherName.description();
  EXPECT_NE(otherName.description().find("other.test"), std::string::npos) << otherName.description();
  // Another authority's PEM, or none: the tunnel's certificate is not trusted.
  const localweb::TlsIdentity stranger(std::vector<std::string>{"secure.test"});
  // The stranger's certificate has the right name but comes from a different authority. The
  // failure expected next also means that the tunnel opened earlier under the first authority must
  // not be reused once the authority has changed.
  environment_.set("TEVRAK_CA_PEM", stranger.authorityPem());
  EXPECT_EQ(failureOf("https://secure.test/").code(), code::kHttpSecureFailure);
  // Only the two exchanges with a trusted certificate reached the handler; the failed handshakes
  // delivered no request.
  ASSERT_EQ(log.all().size(), 2u);
  EXPECT_EQ(log.all()[0].header("Host"), "secure.test");
}

TEST_F(HttpExchangeTest, ReusesTheConnectionForConsecutiveRequestsOnAThread) {
  RequestLog log;
  LocalWebServer server([&](const ServedRequest& request, ResponseWriter& writer) {
    log.add(request);
    writer.send(answer(200, "OK", {}, request.path));
  });
  // The calls run one after another on this thread, and performGet takes its session per thread,
  // which is what makes reuse possible.
  for (const char* path : {"/1", "/2", "/3"}) EXPECT_EQ(get(server.origin() + path).body, path);
  const auto requests = log.all();
  ASSERT_EQ(requests.size(), 3u);
  // The server's connection id is compared, because the responses alone would look the same with a
  // new connection each time.
  EXPECT_EQ(requests[1].connectionId, requests[0].connectionId);
  EXPECT_EQ(requests[2].connectionId, requests[0].connectionId);
}

TEST_F(HttpExchangeTest, ThreadsExchangeAtTheSameTimeEachOnItsOwnConnection) {
  LocalWebServer server(
      [](const ServedRequest& request, ResponseWriter& writer) { writer.send(answer(200, "OK", {}, request.path)); });
  // Declared after the server, so the threads are joined before the server goes away.
  std::vector<std::jthread> threads;
  std::atomic<int> matched{0};
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the thread runs. The counter and
    // the server are captured by reference and outlive the threads.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        const std::string path = "/" + std::to_string(t) + "/" + std::to_string(i);
        // Each path is unique to a thread and a round, so a response delivered to the wrong thread
        // does not count as a match.
        if (get(server.origin() + path).body == path) ++matched;
      }
    });
  }
  // Destroying a jthread joins it, so matched has its final value when it is read: 8 threads times
  // 5 requests make 40.
  threads.clear();
  EXPECT_EQ(matched, 40);
}

// One way for a server to be slow. expected is the description after its common opening, and
// atLeast is the shortest time the exchange has to last, which catches a limit that fires too
// early.
struct TimeoutCase {
  const char* name;
  std::function<void(ResponseWriter&)> misbehave;
  std::string_view expected;
  std::chrono::milliseconds atLeast;
};

TEST_F(HttpExchangeTest, EachTimeoutEndsTheExchangeAndNamesItsPhase) {
  // Each limit is far from what the server's timing asks of it (a silence
  // of 50 ms against a receive limit of 1000 ms), so that a loaded machine
  // cannot make one limit pass for another.
  const HttpTimeouts timeouts{300ms, 300ms, 300ms, 1000ms};  // 1900 ms in all
  const TimeoutCase cases[] = {
      {"never answers", [](ResponseWriter& writer) { writer.stall(); }, "no data was received for 1000 ms", 1000ms},
      {"stalls after the headers",
       [](ResponseWriter& writer) {
         // Promises 100 bytes and sends 11, so the client has to keep waiting. Data that stops
         // halfway runs into the same receive limit as no answer at all.
         writer.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst bytes");
         writer.stall();
       },
       "no data was received for 1000 ms", 1000ms},
      {"trickles the body",
       [](ResponseWriter& writer) {
         writer.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
         // Each arrival restarts the 1000 ms receive limit, and pauses of 50 ms never reach it, so
         // only the total of 1900 ms can end this case.
         writer.trickle(std::string(1000, 'x'), 50ms);
       },
       "the exchange took longer than 1900 ms, the sum of its time-outs", 1900ms},
      {"trickles the status line",
       [](ResponseWriter& writer) {
         // Shows that bytes of an unfinished status line count as data too: the receive limit does
         // not fire, the total does.
         writer.trickle("HTTP/1.1 200 OK and a very long reason phrase, longer than the exchange may take", 50ms);
       },
       "the exchange took longer than 1900 ms, the sum of its time-outs", 1900ms},
  };
  for (const TimeoutCase& c : cases) {
    // A new server for each case, destroyed at the end of the round, so a stalled connection
    // cannot affect the next one.
    LocalWebServer server([&](const ServedRequest&, ResponseWriter& writer) { c.misbehave(writer); });
    const auto start = std::chrono::steady_clock::now();
    const AutomationError error = failureOf(server.origin() + "/", timeouts);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error.code(), code::kHttpTimeout) << c.name;
    EXPECT_EQ(error.description(), "The operation timed out: " + std::string(c.expected)) << c.name;
    // Only a lower bound is checked, since a busy machine may well notice the limit late.
    EXPECT_GE(elapsed, c.atLeast) << c.name;
  }
}

// The send limit has no test on the wire: loopback buffers take in any
// request libcurl is willing to build, so a send never blocks there.
TEST_F(HttpExchangeTest, ConnectTimeoutNamesItsPhase) {
  const HttpTimeouts timeouts{200ms, 300ms, 300ms, 300ms};
  // With a backlog of 0 and one connection waiting, the next handshake gets no answer. Connecting
  // then hangs, where a closed port would refuse it at once.
  SilentListener full(0);
  full.fillBacklog();
  const auto start = std::chrono::steady_clock::now();
  const AutomationError connect = failureOf(full.origin() + "/", timeouts);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(connect.code(), code::kHttpTimeout);
  // Three limits are 300 ms, so the number alone would not tell them apart; the wording is what
  // identifies the connecting phase.
  EXPECT_EQ(connect.description(), "The operation timed out: connecting to the server took longer than 300 ms");
}

// One way for a server to break the exchange. describedAs is only the start of the description,
// because libcurl's own detail may follow it.
struct FailureCase {
  const char* name;
  std::function<void(ResponseWriter&)> misbehave;
  automation::HResult code;
  std::string_view describedAs;
};

TEST_F(HttpExchangeTest, MapsBrokenConnectionsAndResponsesToTheirCodes) {
  const FailureCase cases[] = {
      {"closes before answering", [](ResponseWriter& writer) { writer.close(); }, code::kHttpConnectionAborted,
       "The connection with the server was terminated abnormally: "},
      {"closes in the middle of the body",
       [](ResponseWriter& writer) {
         // Sends 9 of the 100 bytes announced; the missing rest is what makes the closed
         // connection an error and not the end of the body.
         writer.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
         writer.close();
       },
       code::kHttpConnectionAborted, "The connection with the server was terminated abnormally: "},
      {"resets the connection", [](ResponseWriter& writer) { writer.close(localweb::CloseStyle::Reset); },
       code::kHttpConnectionReset,
       "The connection was reset: curl_multi_socket_action: Recv failure: Connection reset by peer"},
      {"breaks the chunked framing",
       [](ResponseWriter& writer) {
         // A wrong chunk size is broken framing and gets the code for an invalid response, whereas
         // the cut body in the next case counts as an aborted connection.
         writer.sendChunked(answer(200, "OK", {}, "hello world"), 4, localweb::ChunkedEnding::BadSize);
       },
       code::kHttpInvalidServerResponse, "The server sent a broken chunked body: "},
      {"cuts the chunked body short",
       [](ResponseWriter& writer) {
         writer.sendChunked(answer(200, "OK", {}, "hello world"), 4, localweb::ChunkedEnding::Cut);
       },
       code::kHttpConnectionAborted, "The connection with the server was terminated abnormally: "},
      {"answers with no status line", [](ResponseWriter& writer) { writer.sendRaw("garbage\r\n\r\n"); },
       code::kHttpInvalidServerResponse, "The server response could not be parsed: "},
      {"answers with a bad status code", [](ResponseWriter& writer) { writer.sendRaw("HTTP/1.1 abc OK\r\n\r\n"); },
       code::kHttpInvalidServerResponse, "The server response could not be parsed: "},
      // libcurl says "Out of memory" for these.
      {"sends a header line of a megabyte",
       [](ResponseWriter& writer) {
         writer.sendRaw("HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n");
       },
       code::kHttpInvalidServerResponse, "The server sent a header that is too large: "},
      {"redirects to an address of a megabyte",
       [](ResponseWriter& writer) {
         // The oversized line must be reported as such even though the status is a redirect; the
         // address in it is never followed.
         writer.sendRaw("HTTP/1.1 302 Found\r\nLocation: http://h/" + std::string(1 << 20, 'a') + "\r\n\r\n");
       },
       code::kHttpInvalidServerResponse, "The server sent a header that is too large: "},
  };
  for (const FailureCase& c : cases) {
    LocalWebServer server([&](const ServedRequest&, ResponseWriter& writer) { c.misbehave(writer); });
    const AutomationError error = failureOf(server.origin() + "/");
    EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.description();
    // Compares the beginning only, so the part of the text that comes from libcurl is left open in
    // most cases.
    EXPECT_TRUE(error.description().starts_with(c.describedAs)) << c.name << ": " << error.description();
  }

  const AutomationError refused = failureOf("http://127.0.0.1:" + std::to_string(unusedPort()) + "/");
  EXPECT_EQ(refused.code(), code::kHttpCannotConnect) << refused.description();
  // The refusal has to carry libcurl's detail behind the description, which this prefix shows.
  EXPECT_NE(refused.description().find("curl_multi_socket_action: "), std::string::npos) << refused.description();

  // A plain http server answers the TLS handshake with something that is not TLS. The connection
  // itself succeeds, so the error must be a TLS failure and not a failure to connect.
  LocalWebServer plain([](const ServedRequest&, ResponseWriter& writer) { writer.send(answer(200, "OK", {}, "")); });
  const AutomationError tls = failureOf("https://127.0.0.1:" + std::to_string(plain.port()) + "/");
  EXPECT_EQ(tls.code(), code::kHttpSecureFailure) << tls.description();
}

TEST_F(HttpExchangeTest, CapsTheBodyAtTheConfiguredSize) {
  LocalWebServer server([](const ServedRequest& request, ResponseWriter& writer) {
    // The last part of the path is the size of the body: /chunked/1001 answers with 1001 bytes.
    const Response body =
        answer(200, "OK", {}, std::string(std::stoul(request.path.substr(request.path.rfind('/') + 1)), 'b'));
    if (request.path.starts_with("/chunked/")) {
      // Here no length is announced, so the limit can only be noticed while the bytes are counted;
      // send announces the length beforehand.
      writer.sendChunked(body, 300, localweb::ChunkedEnding::Complete);
    } else {
      writer.send(body);
    }
  });
  environment_.set("TEVRAK_MAX_BODY", "1000");
  // The limit itself is still accepted: 1000 bytes pass and 1001 fail, with either kind of
  // framing.
  EXPECT_EQ(get(server.origin() + "/length/1000").body.size(), 1000u);
  EXPECT_EQ(get(server.origin() + "/chunked/1000").body.size(), 1000u);
  for (const char* path : {"/length/1001", "/chunked/1001", "/length/5000000"}) {
    const AutomationError error = failureOf(server.origin() + path);
    EXPECT_EQ(error.code(), code::kHttpBodyTooLarge) << path;
    EXPECT_EQ(error.description(), "The response body is larger than the limit of 1000 bytes (TEVRAK_MAX_BODY)")
        << path;
  }
  // The next request on this thread is not troubled by the aborted one.
  EXPECT_EQ(get(server.origin() + "/length/10").body.size(), 10u);

  environment_.set("TEVRAK_MAX_BODY", "lots");
  // A value that is not a number is refused even for a body of one byte; it does not fall back to
  // the default limit.
  EXPECT_EQ(failureOf(server.origin() + "/length/1").code(), code::kInvalidArgument);
}

TEST_F(HttpExchangeTest, RefusesBadAddressesWithoutSendingAnything) {
  EXPECT_EQ(failureOf("").code(), code::kHttpInvalidUrl);
  // The same scheme reached through a redirect gives kHttpRedirectFailed, as the /to-ftp case
  // shows; the unrecognized scheme is reported only for the address the caller passes.
  EXPECT_EQ(failureOf("ftp://127.0.0.1/").code(), code::kHttpUnrecognizedScheme);
  // A space in the host makes the address invalid, while a space in the path is encoded and sent.
  EXPECT_EQ(failureOf("http://a b/c").code(), code::kHttpInvalidUrl);
}

}  // namespace
}  // namespace tevrak::platform
