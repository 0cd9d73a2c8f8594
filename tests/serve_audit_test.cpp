// The audit routes of `tevrak serve` over real HTTP: a WebServer on a free
// port of 127.0.0.1 in this process, the component from the build's
// registry, and a local web as the HTTP proxy of this process: the bundled
// sample web, or a site of slow partners that the test serves itself.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <thread>

#include "localweb/local_web_server.h"
#include "localweb/sample_web_hosts.h"
#include "localweb/sample_web_server.h"
#include "testing/eventually.h"
#include "testing/process_runner.h"
#include "testing/sample_web_environment.h"
#include "testing/served_web.h"
#include "testing/temporary_folder.h"
#include "web/audit_routes.h"
#include "web/web_server.h"

namespace tevrak {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// Runs audits through the server's HTTP interface and checks three things: the events streamed
// back, the documents kept afterwards and the history recorded. Each test first puts a local web
// in place as the proxy, then starts the server, then asks for audits. The fixture's audit() reads
// a whole stream and hands it to eventsOf(), which turns it into the named JSON events that the
// tests compare. Tests that must act while an audit is still running read the stream on a thread
// of their own, and use the running-audit count or the count of partner pages asked for to know
// when to go on.
struct Event {
  std::string name;
  Json data;
};

// The events of a Server-Sent Events text.
std::vector<Event> eventsOf(const std::string& text) {
  std::vector<Event> events;
  std::size_t at = 0;
  while (true) {
    // A block counts only once its closing blank line is there, so a stream cut off in the middle
    // of an event yields the events before it and drops the rest.
    const std::size_t end = text.find("\n\n", at);
    if (end == std::string::npos) break;
    const std::string block = text.substr(at, end - at);
    at = end + 2;
    Event event;
    for (std::size_t line = 0; line < block.size();) {
      std::size_t next = block.find('\n', line);
      if (next == std::string::npos) next = block.size();
      const std::string field = block.substr(line, next - line);
      if (field.starts_with("event: ")) event.name = field.substr(7);
      // Parsing throws on text that is not JSON, which fails the test. An event without a data
      // line keeps a null value, and a second data line would replace the first.
      if (field.starts_with("data: ")) event.data = Json::parse(field.substr(6));
      line = next + 1;
    }
    events.push_back(std::move(event));
  }
  return events;
}

class ServedAudits : public ::testing::Test {
 protected:
  // Stops the server before any member is destroyed. Members go in reverse order of declaration,
  // so routes_ is destroyed before web_.
  void TearDown() override { web_.stop(); }

  void useSampleWeb() {
    // Held by the fixture so that the web outlives this call. It has to exist before the next
    // line, which needs its origin.
    sampleWeb_.emplace(localweb::SampleWebRoutes::load(testing::sourceDirectory() / "sampleweb" / "routes.txt"));
    testing::useHttpProxy(sampleWeb_->origin());
    testing::useServiceHosts(localweb::kBaiduStandIn, localweb::kGoogleStandIn, localweb::kPrCodeStandIn);
  }

  // slow.example: a home page of partners whose pages each take a while,
  // counted as they are asked for. The search services find nothing.
  void useSlowSite(int partners, std::chrono::milliseconds delay) {
    // The handler is called long after this function has returned, so partners and delay are
    // captured by value.
    slowSite_.emplace([this, partners, delay](const localweb::ServedRequest& request,
                                              localweb::ResponseWriter& writer) {
      localweb::Response response;
      response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      // Tested before the partners because slow.example also ends in ".example". In the other
      // order its home page would be delayed and counted as a partner's.
      if (request.host == "slow.example") {
        for (int i = 1; i <= partners; ++i) {
          response.body += "<a href=\"http://p" + std::to_string(i) + ".example/\">P" + std::to_string(i) + "</a>\n";
        }
      } else if (request.host.ends_with(".example") && request.path == "/") {
        // Counts requests as they arrive, not pages delivered, and only for "/". Other paths on a
        // partner's host get an empty page at once, uncounted.
        ++partnerPagesAsked_;
        response.delay = delay;
        response.body = "<a href=\"http://slow.example/\">back</a>";
      }
      writer.send(response);
    });
    testing::useHttpProxy(slowSite_->origin());
    // This host matches neither branch of the handler, so each search gets an empty page without
    // delay.
    testing::useServiceHosts("search.test", "search.test", "search.test");
  }

  // Takes the options by value because it fills some in: the page folder is always replaced, the
  // history file only when the test chose none.
  void start(web::AuditRouteOptions options = {}) {
    web::ServeOptions serve;
    // Port 0 lets the system pick a free port, so the tests do not compete for a fixed one.
    serve.listen = {"127.0.0.1", 0};
    serve.jobs = 8;
    serve.pages = testing::sourceDirectory() / "samplepages";
    serve.linkImages = testing::sourceDirectory() / "linkimg";
    options.pageFolder = testing::sourceDirectory() / "webpage";
    // A history inside the test's own temporary folder starts empty, which the tests rely on when
    // they count recorded audits or expect nothing to compare with.
    if (!options.historyFile) options.historyFile = folder_.path() / "history.sqlite";
    // The routes need a server to attach to, so they are built in this callback. It refers to the
    // local options, so it must run before start() returns.
    web_.start(serve, [&](web::WebServer& server) { routes_.emplace(server, options); });
  }

  httplib::Client client() const { return web_.client(); }

  // Blocks until the server has ended the stream. The query must already be percent-encoded. A
  // status other than 200 gives an empty list without a failure of its own, so callers assert that
  // there are events before they use front() or back().
  std::vector<Event> audit(const std::string& query) {
    auto response = client().Get(("/api/audit?" + query).c_str());
    // ASSERT macros return without a value and so cannot be used in a function that returns one;
    // the failure is recorded here and the next line leaves.
    if (!response) ADD_FAILURE() << "no answer to the audit";
    if (!response || response->status != 200) return {};
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/event-stream");
    return eventsOf(response->body);
  }

  testing::TemporaryFolder folder_{"audits"};
  std::optional<localweb::SampleWebServer> sampleWeb_;
  std::optional<localweb::LocalWebServer> slowSite_;
  // Atomic because the slow site's handler adds to it while the test's own thread reads it.
  std::atomic<int> partnerPagesAsked_{0};
  testing::ServedWeb web_;
  std::optional<web::AuditRoutes> routes_;
};

// Follows one audit from stream to stored documents, then runs a second to see the comparison and
// the history. The partner count in the first event is the measure for the later checks.
TEST_F(ServedAudits, StreamsEachRowThenASummaryAndRecordsTheAudit) {
  useSampleWeb();
  start();
  const std::vector<Event> events = audit("domain=chayuan.example&jobs=8");
  // The least a useful stream can hold: started, one row and the summary.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().name, "started");
  const std::size_t partners = events.front().data.at("partners");
  EXPECT_GE(partners, 18u);  // the sample web's (sampleweb/README.md)
  // One started event, one row for each partner and one summary: 18 partners make 20 events. It is
  // an ASSERT because the loop below indexes by this count.
  ASSERT_EQ(events.size(), partners + 2);
  for (std::size_t i = 1; i <= partners; ++i) {
    EXPECT_EQ(events[i].name, "row");
    EXPECT_EQ(events[i].data.at("site"), "chayuan.example");
    EXPECT_TRUE(events[i].data.contains("verdict") && events[i].data.contains("snapshot"));
  }
  const Json& summary = events.back().data;
  ASSERT_EQ(events.back().name, "summary");
  // The rows have already been streamed, so the summary does not carry them again; the stored
  // document further down does.
  EXPECT_FALSE(summary.contains("partners"));
  EXPECT_EQ(summary.at("summary").at("checked"), partners);
  EXPECT_EQ(summary.at("jobs"), 8);
  const std::int64_t id = summary.at("id");
  EXPECT_EQ(summary.at("downloads").at("csv"), "/api/audits/" + std::to_string(id) + ".csv");
  // The history was empty before this audit, so there is no earlier one to compare with.
  EXPECT_EQ(summary.at("changes").at("since"), nullptr);

  // The audit's documents, as `tevrak audit` writes them.
  auto http = client();
  auto json = http.Get(("/api/audits/" + std::to_string(id) + ".json").c_str());
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  const Json document = Json::parse(json->body);
  EXPECT_EQ(document.at("partners").size(), partners);
  // Without a suffix the route answers the same bytes as with .json.
  EXPECT_EQ(http.Get(("/api/audits/" + std::to_string(id)).c_str())->body, json->body);
  auto csv = http.Get(("/api/audits/" + std::to_string(id) + ".csv").c_str());
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->status, 200);
  // The file opens with the UTF-8 byte order mark, directly followed by the header's first column.
  EXPECT_TRUE(csv->body.starts_with("\xEF\xBB\xBFindex,"));
  // A header and one line for each partner, each ended by a newline: 18 partners give 19. A line
  // break inside a field would upset this count.
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv->body.begin(), csv->body.end(), '\n')), partners + 1);

  // The second audit is compared with the first.
  const std::vector<Event> again = audit("domain=chayuan.example");
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back().data.at("changes").at("since").at("id"), id);
  auto history = http.Get("/api/history?domain=chayuan.example");
  ASSERT_TRUE(history);
  const Json audits = Json::parse(history->body).at("audits");
  ASSERT_EQ(audits.size(), 2u);
  // The history lists the oldest audit first.
  EXPECT_EQ(audits[0].at("id"), id);
}

// The server's ledger for the site: each row streams its agreement, the
// agreed and the found anchor and its findings; the summary holds the
// partners we dropped, in the page's language too.
TEST_F(ServedAudits, ASitesLedgerGivesEachRowItsFindings) {
  useSampleWeb();
  web::AuditRouteOptions options;
  // Keyed by the site's domain, so the requests below get this ledger without naming one.
  options.ledgers["chayuan.example"] = testing::sourceDirectory() / "tests" / "ledger" / "demo-ledger.csv";
  start(options);
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "zh" : "en");
    const std::vector<Event> events = audit(std::string("domain=chayuan.example&jobs=8") + (chinese ? "&lang=zh" : ""));
    ASSERT_FALSE(events.empty());
    std::map<std::string, Json> rows;
    for (const Event& event : events) {
      // Keyed by host so that the checks do not depend on the order in which eight jobs finish. A
      // repeated host would overwrite its earlier row, so the size below counts distinct hosts.
      if (event.name == "row") rows[event.data.at("host")] = event.data;
    }
    ASSERT_EQ(rows.size(), 22u);
    const Json& huaniao = rows.at("www.huaniao.example");
    EXPECT_EQ(huaniao.at("ledger").at("findings"), Json::array({"anchor-changed"}));
    EXPECT_EQ(huaniao.at("ledger").at("agreement").at("theirAnchor"), "茶园网");
    // The agreed and the found anchor differ only in simplified against traditional characters,
    // and that is enough for anchor-changed.
    EXPECT_EQ(huaniao.at("foundAnchor"), "茶園網");
    EXPECT_EQ(rows.at("www.shanshui.example").at("ledger").at("findings"), Json::array({"not-on-agreed-page"}));
    EXPECT_EQ(rows.at("manshenghuo.example").at("ledger").at("findings"), Json::array({"not-in-ledger"}));
    const Json& summary = events.back().data;
    ASSERT_EQ(events.back().name, "summary");
    EXPECT_EQ(summary.at("ledger").at("dropped").at(0).at("site"), "gone.example");
    // A ledger row that cannot be used is reported with its line number, while the other rows
    // still serve the audit.
    EXPECT_EQ(summary.at("ledger").at("rowErrors").at(0).at("line"), 25);
    if (chinese) {
      // Only the words follow the language; the finding codes checked above are the same in both
      // passes.
      EXPECT_NE(huaniao.at("words").at("ledger").at(0).get<std::string>().find("恢复约定的锚文本"), std::string::npos);
      EXPECT_NE(summary.at("words").at("ledger").dump().find("我方漏链"), std::string::npos);
    }
  }
}

// The page's upload: the ledger is read and kept under an id that the
// audit then names; an id the server does not keep is refused.
TEST_F(ServedAudits, AnUploadedLedgerIsTheAuditsLedger) {
  useSampleWeb();
  start();
  const std::string bytes = testing::readWholeFile(testing::sourceDirectory() / "tests" / "ledger" / "demo-ledger.csv");
  auto upload = client().Post("/api/ledger?name=..%2Fmine%2Fdemo-ledger.csv", bytes, "text/csv");
  ASSERT_TRUE(upload);
  ASSERT_EQ(upload->status, 200) << upload->body;
  const Json answer = Json::parse(upload->body);
  // The name sent decodes to "../mine/demo-ledger.csv"; only its last part is kept as the source.
  EXPECT_EQ(answer.at("source"), "demo-ledger.csv");
  EXPECT_EQ(answer.at("agreements"), 22);
  EXPECT_EQ(answer.at("rowErrors").at(0).at("line"), 25);
  const std::string id = answer.at("id");
  EXPECT_EQ(id.size(), 32u);
  const std::vector<Event> events = audit("domain=chayuan.example&jobs=8&ledger=" + id);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().data.at("ledger").at("source"), "demo-ledger.csv");
  EXPECT_EQ(events.back().data.at("ledger").at("dropped").size(), 1u);
  // This id has the same 32 characters in length as a real one, so it is refused for being
  // unknown, not for its size.
  auto gone = client().Get("/api/audit?domain=chayuan.example&ledger=0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 400);
  // The table header lacks its second closing bracket, so this is not valid TOML.
  auto broken = client().Post("/api/ledger?name=x.toml", "[[partner]\n", "application/toml");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->status, 400);
}

TEST_F(ServedAudits, AnAuditNoLongerInMemoryIsReadFromTheHistory) {
  useSampleWeb();
  web::AuditRouteOptions options;
  // With no audits kept in memory, even the one just finished must come from the history file.
  options.keptAudits = 0;
  start(options);
  const std::vector<Event> events = audit("domain=chayuan.example");
  ASSERT_FALSE(events.empty());
  const std::size_t partners = events.front().data.at("partners");
  const std::string id = std::to_string(events.back().data.at("id").get<std::int64_t>());
  auto http = client();
  auto json = http.Get(("/api/audits/" + id + ".json").c_str());
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  const Json record = Json::parse(json->body);
  EXPECT_EQ(record.at("domain"), "chayuan.example");
  EXPECT_EQ(record.at("partners").size(), partners);
  auto csv = http.Get(("/api/audits/" + id + ".csv").c_str());
  ASSERT_TRUE(csv);
  // The history can supply the JSON record but not the CSV, and the error's description points the
  // caller to the .json address.
  EXPECT_EQ(csv->status, 404);
  EXPECT_NE(Json::parse(csv->body).at("error").at("description").get<std::string>().find(".json"), std::string::npos);
}

TEST_F(ServedAudits, WrongRequestsAnswerJsonErrors) {
  useSampleWeb();
  start();
  struct Case {
    std::string target;
    int status;
    const char* code;
  };
  // The first value above the range, taken from the constant so that the case moves with the
  // limit; jobs=0 below tests the other end.
  const std::string tooManyJobs = "/api/audit?domain=chayuan.example&jobs=" + std::to_string(audit::kMaxJobs + 1);
  // The encoded domains decode to one with a space and to "<script>". The long id does not fit a
  // 64-bit integer and must still answer 404 like any unknown audit.
  const Case cases[] = {
      {"/api/audit", 400, "0x80070057"},
      {"/api/audit?domain=", 400, "0x80070057"},
      {"/api/audit?domain=a%20b.example", 400, "0x80070057"},
      {"/api/audit?domain=%3Cscript%3E", 400, "0x80070057"},
      {"/api/audit?domain=chayuan.example&jobs=0", 400, "0x80070057"},
      {tooManyJobs, 400, "0x80070057"},
      {"/api/audit?domain=chayuan.example&jobs=x", 400, "0x80070057"},
      {"/api/audits/999", 404, "0x80070057"},
      {"/api/audits/999.csv", 404, "0x80070057"},
      {"/api/audits/0", 404, "0x80070057"},
      {"/api/audits/abc.json", 404, "0x80070057"},
      {"/api/audits/99999999999999999999999", 404, "0x80070057"},
      {"/api/history", 400, "0x80070057"},
  };
  auto http = client();
  for (const Case& c : cases) {
    auto response = http.Get(c.target.c_str());
    ASSERT_TRUE(response) << c.target;
    EXPECT_EQ(response->status, c.status) << c.target;
    EXPECT_EQ(response->get_header_value("Content-Type"), "application/json") << c.target;
    // With exceptions turned off, a body that is not JSON comes back as a discarded value, so the
    // failure can name the target.
    const Json body = Json::parse(response->body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << c.target;
    EXPECT_EQ(body["error"]["code"], c.code) << c.target;
    EXPECT_FALSE(body["error"]["description"].get<std::string>().empty()) << c.target;
  }
  // The page, now at /audit, and the index of script pages at /pages/.
  auto page = http.Get("/audit");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("/audit-page/audit.js"), std::string::npos);
  auto pages = http.Get("/pages/");
  ASSERT_TRUE(pages);
  EXPECT_NE(pages->body.find("links.page"), std::string::npos);
  EXPECT_EQ(http.Get("/audit-page/../CMakeLists.txt")->status, 404);
}

TEST_F(ServedAudits, BeyondTheAuditsAtOnceItAnswers503AndAClientThatLeavesStopsItsAuditRecordedAsInterrupted) {
  // One partner at a time, a second each: thirty seconds in all, unless stopped.
  useSlowSite(30, 1s);
  web::AuditRouteOptions options;
  options.maxAudits = 1;
  start(options);
  std::atomic<bool> rowSeen = false;
  // rowSeen is declared before the thread and so outlives it. If an ASSERT leaves the test early,
  // the jthread's destructor joins.
  std::jthread leaving([this, &rowSeen] {
    std::string text;
    client().Get("/api/audit?domain=slow.example&jobs=1", [&](const char* data, std::size_t length) {
      text.append(data, length);
      // Searches all the text so far, because "event: row" may be split between two pieces.
      rowSeen = text.find("event: row") != std::string::npos;
      // Returning false makes httplib give up the request and close the connection, which is how
      // this client leaves.
      return !rowSeen;  // leaves once the first row is there
    });
  });
  // The second request must wait until the first audit holds the only place; sent earlier, it
  // might take that place itself.
  ASSERT_TRUE(eventually([&] { return routes_->runningAudits() == 1; }, 30s));

  auto refused = client().Get("/api/audit?domain=slow.example");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "10");
  EXPECT_EQ(Json::parse(refused->body)["error"]["code"], "0x8000000A");

  leaving.join();
  EXPECT_TRUE(rowSeen);
  // Once the client has gone the audit finishes the partner in hand and stops.
  ASSERT_TRUE(eventually([&] { return routes_->runningAudits() == 0; }, 20s));
  // At one partner at a time, a count well under the 30 shows that the audit was stopped and did
  // not simply run to its end.
  EXPECT_LT(partnerPagesAsked_.load(), 10);
  // Recorded all the same, marked interrupted, as `tevrak audit` records
  // an audit stopped by Ctrl-C.
  auto history = client().Get("/api/history?domain=slow.example");
  ASSERT_TRUE(history);
  const Json audits = Json::parse(history->body).at("audits");
  ASSERT_EQ(audits.size(), 1u) << history->body;
  EXPECT_EQ(audits[0].at("interrupted"), true);
}

// The site as a webmaster types it, on the audit page and on the command
// line: one rule reads both, and one page cap (16 MiB) holds in both.
// twin.example's web: chayuan.example and its international twin 茶园.example
// each link to a partner that links back and to one whose page is larger
// than the cap.
TEST_F(ServedAudits, TheServerAndTheCommandLineAuditTheSameSiteAlike) {
  // 16 << 20 is 16777216 bytes, so this is 16777217: the filler alone is one byte over the cap.
  constexpr std::size_t kOverTheCap = (std::size_t{16} << 20) + 1;
  const std::string huge(kOverTheCap, 'x');
  localweb::LocalWebServer web([&huge](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    localweb::Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if ((request.host == "chayuan.example" || request.host == "xn--fcs934h.example") && request.path == "/") {
      response.body = "<a href=\"http://back.example/\">Back</a> <a href=\"http://huge.example/\">Huge</a>";
    } else if (request.host == "back.example") {
      // Links to both domains, so the partner links back whichever of the two is being audited and
      // one expected list serves all three inputs.
      response.body = "<a href=\"http://chayuan.example/\">chayuan</a><a href=\"http://xn--fcs934h.example/\">twin</a>";
    } else if (request.host == "huge.example") {
      // The link back stands before the filler. A reader that cut the page at the cap would still
      // find it, so the oversize result shows that the page is refused whole.
      response.body = "<a href=\"http://chayuan.example/\">chayuan</a>" + huge;
    } else {
      response.status = 404;
    }
    writer.send(response);
  });
  testing::useHttpProxy(web.origin());
  testing::useServiceHosts("search.test", "search.test", "search.test");
  start();
  const auto encoded = [](const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Works on the bytes of the UTF-8 text: 茶 becomes %E8%8C%B6 and ":" becomes %3A. The unsigned
    // type matters because isalnum must not be given a negative value.
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '.' || c == '-') {
        out += static_cast<char>(c);
      } else {
        out += {'%', kHex[c >> 4], kHex[c & 15]};
      }
    }
    return out;
  };
  // Host, verdict and cause of each partner, in the home page's order.
  const auto partnersOf = [](const std::vector<Json>& rows) {
    std::vector<std::string> partners;
    for (const Json& row : rows) {
      // The cause may be null, so it is dumped as JSON: null stays bare, while a string keeps its
      // quotes, as in the expected list below.
      partners.push_back(row.at("host").get<std::string>() + " " + row.at("verdict").get<std::string>() + " " +
                         row.at("cause").dump());
    }
    // Sorted so that the streamed rows and the command's list compare equal whatever order the
    // partners finished in.
    std::sort(partners.begin(), partners.end());
    return partners;
  };
  testing::ProcessOptions child;
  // The command runs as a separate process and gets the same proxy and search hosts through its
  // environment. The configuration folder is a path this test does not create, so no settings of
  // the user's reach it.
  child.environment = {{"http_proxy", web.origin()},
                       {"https_proxy", web.origin()},
                       {"no_proxy", ""},
                       {"NO_PROXY", ""},
                       {"TEVRAK_BAIDU_HOST", "search.test"},
                       {"TEVRAK_GOOGLE_HOST", "search.test"},
                       {"TEVRAK_PR_HOST", "search.test"},
                       {"TEVRAK_MAX_BODY", ""},
                       {"XDG_CONFIG_HOME", (folder_.path() / "no-config").string()}};
  // A full address, a name in capitals and a name in Chinese characters, each with the domain that
  // both sides must reduce it to.
  for (const auto& [typed, domain] :
       std::vector<std::pair<std::string, std::string>>{{"http://chayuan.example/", "chayuan.example"},
                                                        {"CHAYUAN.EXAMPLE", "chayuan.example"},
                                                        {"茶园.example", "xn--fcs934h.example"}}) {
    std::vector<Json> served;
    std::string servedSite;
    for (const Event& event : audit("domain=" + encoded(typed))) {
      if (event.name == "row") served.push_back(event.data);
      if (event.name == "summary") servedSite = event.data.at("site");
    }
    EXPECT_EQ(servedSite, domain) << typed;
    const testing::ProcessResult command = testing::runProcess(
        testing::tevrakProgram(), {"audit", typed, "--json", "--no-history", "--fail-on", "none"}, child);
    // One partner is expected to fail, yet --fail-on none keeps the exit code at 0, so any other
    // code means that the command itself went wrong.
    ASSERT_EQ(command.exitCode, 0) << typed << "\n" << command.errors;
    const Json document = Json::parse(command.output);
    EXPECT_EQ(document.at("domain"), domain) << typed;
    const std::vector<Json> listed(document.at("partners").begin(), document.at("partners").end());
    // The search stand-in answers nothing: both partners' queries are refused.
    const std::vector<std::string> expected = {"back.example search-refused null", "huge.example failed \"oversize\""};
    EXPECT_EQ(partnersOf(served), expected) << typed;
    EXPECT_EQ(partnersOf(listed), expected) << typed;
  }
}

TEST_F(ServedAudits, AStoppingServerEndsTheAuditAfterThePartnersInHand) {
  useSlowSite(30, 1s);
  start();
  // Written by the watching thread alone until it is joined; only after that does the test read
  // it.
  std::string text;
  std::jthread watching([&] {
    client().Get("/api/audit?domain=slow.example&jobs=2", [&](const char* data, std::size_t length) {
      text.append(data, length);
      return true;
    });
  });
  // With two jobs, two pages asked for means that both are in hand, so the stop falls in the
  // middle of the audit.
  ASSERT_TRUE(eventually([&] { return partnerPagesAsked_.load() >= 2; }, 30s));
  web_.server().stop();
  watching.join();
  const std::vector<Event> events = eventsOf(text);
  ASSERT_FALSE(events.empty());
  // The client stays connected throughout, so it must still receive the summary as a complete last
  // event, marked interrupted.
  EXPECT_EQ(events.back().name, "summary");
  EXPECT_EQ(events.back().data.at("interrupted"), true);
  EXPECT_LT(events.back().data.at("summary").at("checked").get<int>(), 30);
  EXPECT_LT(partnerPagesAsked_.load(), 10);
}

}  // namespace
}  // namespace tevrak
