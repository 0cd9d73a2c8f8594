// The reports' words for what a webmaster must learn of each partner, on a
// small web of planted faults served on 127.0.0.1: every cause in a
// sentence of its own, without the request object's or libcurl's words, in
// English and in Chinese; redirect chains; the two kinds of link spiders
// never see; the X-Robots-Tag header.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "audit/audit_run.h"
#include "audit/partner_verdict.h"
#include "localweb/local_web_server.h"
#include "localweb/sample_web_server.h"
#include "report/audit_cells.h"
#include "report/audit_report_csv.h"
#include "report/audit_report_html.h"
#include "report/audit_report_json.h"
#include "report/cause_sentence.h"
#include "report/report_language.h"
#include "testing/sample_web_environment.h"

namespace tevrak::report {

using audit::AuditRequest;
using audit::AuditResult;
using audit::AuditSummary;
using audit::FetchOutcome;
using audit::localDay;
using audit::PageFetch;
using audit::PartnerResult;
using audit::RedirectHop;
using audit::summarize;
using audit::Verdict;
namespace {

using namespace std::chrono_literals;
using localweb::ResponseWriter;
using localweb::ServedRequest;

constexpr const char* kDomain = "home.fix.test";
constexpr const char* kBackLink = "<a href=\"http://home.fix.test/\">home</a>";

// The partners of the home page, in its order.
constexpr const char* kPartners[] = {
    "chain.fix.test",   "dead.fix.test",   "moved.fix.test",   "same.fix.test",   "xrobots.fix.test",
    "bing.fix.test",    "script.fix.test", "text.fix.test",    "f404.fix.test",   "f403.fix.test",
    "f410.fix.test",    "f500.fix.test",   "f503.fix.test",    "reset.fix.test",  "empty.fix.test",
    "partial.fix.test", "chunk.fix.test",  "charset.fix.test", "silent.fix.test",
};

// The text is wrapped as a whole HTML page. The extra headers are added after the Content-Type and
// never replace it, so a page with another Content-Type has to overwrite the headers afterwards,
// as charset.fix.test does.
localweb::Response page(std::string body, int status = 200, localweb::HeaderList extra = {}) {
  localweb::Response response;
  response.status = status;
  response.reason = status == 200 ? "OK" : "Planted";
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  for (auto& header : extra) response.headers.push_back(std::move(header));
  response.body = "<html><body>" + std::move(body) + "</body></html>";
  return response;
}

// The target goes into Location as given, so it may be relative: "/step" on chain.fix.test has to
// be resolved against the address that sent it.
localweb::Response redirect(int status, const std::string& to) { return page("moved", status, {{"Location", to}}); }

// Plays all the hosts of the small web. The home page is built from kPartners, ordinary answers
// come from a table, and faults below the level of an HTTP response (a reset, a cut-off body,
// silence) drive the writer directly. What matches none of these gets a 404.
void answer(const ServedRequest& request, ResponseWriter& writer) {
  // The host is part of the key because the proxy setting of the fixture brings requests for
  // different hosts to this one server, and most partners are asked for the same path "/".
  const std::string where = request.host + request.path;
  if (where == "home.fix.test/") {
    std::string links;
    for (const char* host : kPartners)
      links += "<li><a href=\"http://" + std::string(host) + "/\">" + host + "</a></li>";
    return writer.send(page("<ul>" + links + "</ul>"));
  }
  // The table is built anew for each request, so the handler keeps no state between calls.
  // f404.fix.test carries the back link on its 404 page: its expected verdict, "failed: HTTP 404",
  // shows that the status outweighs a link in the body.
  const std::map<std::string, localweb::Response> answers = {
      {"chain.fix.test/", redirect(301, "/step")},
      {"chain.fix.test/step", redirect(302, "http://chain.fix.test/final")},
      {"chain.fix.test/final", page(kBackLink)},
      {"dead.fix.test/", redirect(301, "http://dead.fix.test/gone")},
      {"moved.fix.test/", redirect(301, "http://www.newhome.fix.test/")},
      {"www.newhome.fix.test/", page(kBackLink)},
      {"same.fix.test/", redirect(301, "http://www.same.fix.test/")},
      {"www.same.fix.test/", page(kBackLink)},
      {"xrobots.fix.test/", page(kBackLink, 200, {{"X-Robots-Tag", "noindex, nofollow"}})},
      {"bing.fix.test/", page(kBackLink, 200, {{"X-Robots-Tag", "bingbot: nofollow"}})},
      {"script.fix.test/", page("<script>document.write('" + std::string(kBackLink) + "');</script>")},
      {"text.fix.test/", page("<p>友情链接：home.fix.test</p>")},
      {"f404.fix.test/", page(kBackLink, 404)},
      {"f403.fix.test/", page("", 403)},
      {"f410.fix.test/", page("", 410)},
      {"f500.fix.test/", page("", 500)},
      {"f503.fix.test/", page("", 503)},
      {"charset.fix.test/",
       [] {
         localweb::Response response = page(kBackLink);
         // Assigned rather than passed as an extra header, since page() would then send two
         // Content-Type headers and the charset utf-8 would still be declared first.
         response.headers = {{"Content-Type", "text/html; charset=x-no-such-charset"}};
         return response;
       }()},
  };
  if (const auto found = answers.find(where); found != answers.end()) return writer.send(found->second);
  if (where == "reset.fix.test/") return writer.close(localweb::CloseStyle::Reset);
  if (where == "empty.fix.test/") return writer.close(localweb::CloseStyle::Graceful);
  if (where == "partial.fix.test/") {
    // The head is that of the whole body, 2026 bytes with the tags around the 2000 letters, but
    // just the first 100 bytes follow. The orderly close then comes in the middle of the page,
    // unlike empty.fix.test, where it comes before any answer.
    const localweb::Response whole = page(std::string(2000, 'x'));
    writer.sendHead(whole);
    writer.sendRaw(whole.body.substr(0, 100));
    return writer.close(localweb::CloseStyle::Graceful);
  }
  if (where == "chunk.fix.test/") return writer.sendChunked(page(kBackLink), 8, localweb::ChunkedEnding::BadSize);
  // Nothing is sent, so it is the audit's own time-out that ends this fetch.
  if (where == "silent.fix.test/") return writer.stall();
  // dead.fix.test relies on this fallback: its 301 leads to /gone, which has no entry above, and
  // so the verdict reads "HTTP 301 → 404".
  writer.send(page("", 404));
}

// Runs one audit of the small web for the whole suite, and the tests only read its result. A new
// partner therefore needs a place in kPartners and an answer in answer(), and may change the
// totals that the tests expect.
class FixtureWebReport : public ::testing::Test {
 protected:
  // The server has to exist before the proxy can be set to its origin, and both the proxy and the
  // service hosts have to be set before runAudits makes its requests.
  static void SetUpTestSuite() {
    server_ = new localweb::LocalWebServer(answer);
    testing::useHttpProxy(server_->origin());
    testing::useServiceHosts("baidu.fix.test", "google.fix.test", "pr.fix.test");
    host::WebApplication application;
    AuditRequest request;
    request.domain = kDomain;
    // Without retries a partner that resets or stalls is not asked again, which would lengthen the
    // run without changing what is planted.
    request.retry.retries = 0;
    // The expected sentence for silent.fix.test, "the server sent nothing for 1 s", comes from
    // this limit; change the two together.
    request.longestTimeout = 1000ms;
    std::vector<audit::SiteAudit> sites = audit::runAudits(application, {{kDomain}, request});
    // A failed ASSERT returns from this function, so the audit is not moved out of a site that
    // ended in an error and result_ stays null.
    ASSERT_FALSE(sites.front().error) << sites.front().error->description();
    result_ = new AuditResult(std::move(sites.front().audit));
  }
  // Deleting a null result_ is harmless, so this also works after a set-up that stopped early.
  static void TearDownTestSuite() {
    delete result_;
    delete server_;
  }

  // Finds a partner by the host of its link, the first match if there were several. A missing host
  // throws, which GoogleTest reports as a failure of the test that asked. The reference points
  // into result_ and lasts until the suite is torn down.
  static const PartnerResult& row(const std::string& host) {
    for (const PartnerResult& partner : result_->partners) {
      if (partner.link.host == host) return partner;
    }
    throw std::runtime_error("no row for " + host);
  }

  static localweb::LocalWebServer* server_;
  static AuditResult* result_;
};

localweb::LocalWebServer* FixtureWebReport::server_ = nullptr;
AuditResult* FixtureWebReport::result_ = nullptr;

// Words of the request object, the decoder and libcurl, which no sentence
// for a webmaster may carry.
constexpr const char* kBoilerplate[] = {
    "curl",
    "The data necessary",
    "not yet available",
    "the request failed",
    "Arguments are of the wrong type",
    "0x80",
    "TEVRAK_",
    "Recv failure",
    "security error",
    "terminated abnormally",
    "operation",
    "SSL",
    "Empty reply",
};

// The search is by substring and minds case, so a new word in the list must not occur inside a
// legitimate sentence: "error" alone would reject "an internal error". The checks are EXPECTs, so
// one run shows all the words that slipped through.
void expectPlain(const std::string& sentence) {
  EXPECT_FALSE(sentence.empty());
  for (const char* word : kBoilerplate) {
    EXPECT_EQ(sentence.find(word), std::string::npos) << word << " in: " << sentence;
  }
}

// One partner and what the reports must say of it in English. The Chinese test uses the same
// sentence the other way round, as the text that must not come back.
struct PlantedFault {
  const char* host;
  const char* verdict;  // verdictCell
  const char* sentence;
};

// Several faults share a verdict cell but not a sentence: reset, empty and partial all show
// "failed: reset", while their sentences tell a broken connection from a close before the answer
// and a close in mid-page.
const PlantedFault kFaults[] = {
    {"dead.fix.test", "failed: HTTP 301 → 404", "the page is not found (HTTP 404)"},
    {"f404.fix.test", "failed: HTTP 404", "the page is not found (HTTP 404)"},
    {"f403.fix.test", "failed: HTTP 403", "the server refuses to show the page (HTTP 403)"},
    {"f410.fix.test", "failed: HTTP 410", "the page has been removed for good (HTTP 410)"},
    {"f500.fix.test", "failed: HTTP 500", "the server failed with an internal error (HTTP 500)"},
    {"f503.fix.test", "failed: HTTP 503", "the server is unavailable, down or overloaded (HTTP 503)"},
    {"reset.fix.test", "failed: reset", "the connection was broken off (reset) before the page came"},
    {"empty.fix.test", "failed: reset", "the server closed the connection before answering"},
    {"partial.fix.test", "failed: reset", "the server closed the connection before the page was complete"},
    {"chunk.fix.test", "failed: error", "the server sent a broken page: its chunked framing is invalid"},
    {"charset.fix.test", "failed: undecodable charset",
     "the page declares the charset x-no-such-charset, which no browser knows"},
    {"silent.fix.test", "failed: time-out", "the server sent nothing for 1 s"},
};

TEST_F(FixtureWebReport, EveryPlantedFaultHasASentenceOfItsOwnAndTheRawWordsStayInTheJson) {
  for (const PlantedFault& fault : kFaults) {
    SCOPED_TRACE(fault.host);
    const PartnerResult& partner = row(fault.host);
    EXPECT_EQ(verdictCell(partner), fault.verdict);
    const std::string sentence = causeSentence(partner.fetch, partner.link.address);
    EXPECT_EQ(sentence, fault.sentence);
    expectPlain(sentence);
    EXPECT_TRUE(noteOf(partner, *result_).starts_with(fault.sentence)) << noteOf(partner, *result_);
    const nlohmann::json json = partnerToJson(partner, localDay(result_->startedAt));
    EXPECT_EQ(json["fetch"]["failure"], fault.sentence);
    if (partner.fetch.outcome != FetchOutcome::Page) {
      // For whoever debugs: the code and the raw text, apart.
      ASSERT_TRUE(json["fetch"]["detail"].is_object()) << json;
      // The fatal assertion above has already stopped the test if detail is no object, so its code
      // and text can be read here.
      EXPECT_TRUE(json["fetch"]["detail"]["code"].get<std::string>().starts_with("0x")) << json;
      EXPECT_FALSE(json["fetch"]["detail"]["text"].get<std::string>().empty());
    }
  }
  // The CSV's failure column says the same.
  const std::string csv = auditToCsv(*result_, RowOrder::Page);
  // The commas on both sides tie the match to a whole field. This works because the sentence has
  // no comma of its own and so needs no quotes in the CSV.
  EXPECT_NE(csv.find(",the server closed the connection before answering,"), std::string::npos);
  EXPECT_EQ(csv.find("curl"), std::string::npos);
}

// Goes through the same faults with the process switched to Chinese. The sentences must differ
// from the English ones, contain Chinese and stay free of raw words, while the JSON must not
// follow the switch.
TEST_F(FixtureWebReport, InChineseEverySentenceIsTranslatedAndPlain) {
  chooseLanguage(ReportLanguage::Chinese);
  ASSERT_EQ(currentLanguage(), ReportLanguage::Chinese) << "the catalogue is not beside the test";
  for (const PlantedFault& fault : kFaults) {
    SCOPED_TRACE(fault.host);
    const PartnerResult& partner = row(fault.host);
    const std::string sentence = causeSentence(partner.fetch, partner.link.address);
    EXPECT_NE(sentence, fault.sentence);
    // Lead bytes E4 to E9 cover U+4000 to U+9FFF, so one ideograph is enough and Chinese
    // punctuation does not count: the full stop 。 starts with E3, the comma ， with EF. The cast
    // matters where char is signed, since such bytes would then be negative.
    const bool chinese = std::any_of(sentence.begin(), sentence.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0xE4 &&
             static_cast<unsigned char>(c) <= 0xE9;  // a CJK character's lead byte
    });
    EXPECT_TRUE(chinese) << sentence;
    expectPlain(sentence);
  }
  // The JSON's words stay English whatever the language.
  EXPECT_EQ(partnerToJson(row("f404.fix.test"), localDay(result_->startedAt))["fetch"]["failure"],
            "the page is not found (HTTP 404)");
  // The language outlives this test, and the others compare English sentences, so it has to be set
  // back.
  chooseLanguage(ReportLanguage::English);
}

// Faults the local web cannot plant (certificates, names that do not
// resolve, the audit's size limit), from the request object's own texts.
TEST(CauseSentenceTest, TheRequestObjectsTextsBecomeSentences) {
  // Puts the inner text into the same outer wording for all cases, so causeSentence has to find
  // the cause inside the parentheses. The fetch gets an outcome and a failure text and is
  // otherwise left at its defaults.
  const auto failed = [](std::string inner) {
    PageFetch fetch;
    fetch.outcome = FetchOutcome::RequestFailed;
    fetch.failure =
        "The data necessary to complete this operation is not yet available (the request failed: " + inner + ")";
    return fetch;
  };
  // Figures are carried over in readable units: 5000 ms becomes "5 s", 37500 ms "37.5 s" and
  // 16777216 bytes "16 MiB". The last case holds the fallback: an unknown text yields a general
  // sentence and is not quoted.
  const struct {
    std::string inner;
    const char* sentence;
  } cases[] = {
      {"A security error occurred: curl_multi_socket_action: SSL certificate problem: self-signed certificate",
       "the certificate is self-signed"},
      {"A security error occurred: curl_multi_socket_action: SSL certificate problem: certificate has expired",
       "the certificate has expired"},
      {"A security error occurred: curl_multi_socket_action: SSL certificate problem: unable to get local issuer "
       "certificate",
       "the certificate is issued by an authority that browsers do not trust"},
      {"A security error occurred: curl_multi_socket_action: SSL: no alternative certificate subject name matches "
       "target host name 'p.example'",
       "the certificate does not name p.example"},
      {"The server name or address could not be resolved: curl_multi_socket_action: Could not resolve host: p.example",
       "the name p.example does not resolve: no DNS record, or the domain has expired"},
      {"A connection with the server could not be established: curl_multi_socket_action: Failed to connect to "
       "p.example port 80 after 0 ms: Connection refused",
       "the server refused the connection: nothing answers on its port"},
      {"The operation timed out: connecting to the server took longer than 5000 ms",
       "the server did not accept a connection within 5 s"},
      {"The operation timed out: the exchange took longer than 37500 ms, the sum of its time-outs",
       "the page took longer than 37.5 s in all"},
      {"The response body is larger than the limit of 16777216 bytes (TEVRAK_MAX_BODY)",
       "the page is larger than 16 MiB, the most the audit reads"},
      {"The redirection failed: more than 10 redirects, starting at http://p.example/",
       "the address redirects more than 10 times: a redirect loop"},
      {"The server response could not be parsed: curl_multi_socket_action: Unsupported HTTP/1 subversion in response",
       "the server's answer is not valid HTTP"},
      {"something no one has seen", "the page could not be fetched"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.inner);
    const std::string sentence = causeSentence(failed(test.inner), "http://p.example/");
    EXPECT_EQ(sentence, test.sentence);
    expectPlain(sentence);
  }
}

TEST_F(FixtureWebReport, RedirectsShowTheChainTheFinalAddressAndAMoveToAnotherDomain) {
  const PartnerResult& chain = row("chain.fix.test");
  // Two redirects give three entries, because each entry pairs an address asked with the status it
  // answered, and the final page is the last one. The assertion is fatal since the next lines
  // index the list.
  ASSERT_EQ(chain.fetch.redirects.size(), 3u);
  EXPECT_EQ(chain.fetch.redirects[0], (RedirectHop{301, "http://chain.fix.test/"}));
  EXPECT_EQ(chain.fetch.redirects[1], (RedirectHop{302, "http://chain.fix.test/step"}));
  EXPECT_EQ(chain.fetch.redirects[2], (RedirectHop{200, "http://chain.fix.test/final"}));
  EXPECT_NE(chain.verdict, Verdict::Failed);
  // The note pairs a status with the address it leads to, not the one that sent it: the 301 of the
  // first entry stands beside the address of the second, and the 302 beside that of the third.
  EXPECT_NE(noteOf(chain, *result_)
                .find("redirected 2 times: 301 to http://chain.fix.test/step, 302 to "
                      "http://chain.fix.test/final"),
            std::string::npos)
      << noteOf(chain, *result_);
  const nlohmann::json json = partnerToJson(chain, localDay(result_->startedAt));
  EXPECT_EQ(json["fetch"]["finalAddress"], "http://chain.fix.test/final");
  EXPECT_EQ(json["fetch"]["redirects"].size(), 3u);
  EXPECT_EQ(json["fetch"]["redirects"][1],
            (nlohmann::json{{"status", 302}, {"address", "http://chain.fix.test/step"}}));
  EXPECT_FALSE(json["fetch"]["movedToAnotherDomain"]);

  // "301 to a 404" reads as such.
  const PartnerResult& dead = row("dead.fix.test");
  // The whole note is compared, which fixes the order, cause before redirects, and shows that a
  // single redirect is given without a count.
  EXPECT_EQ(noteOf(dead, *result_), "the page is not found (HTTP 404); redirected: 301 to http://dead.fix.test/gone");

  const PartnerResult& moved = row("moved.fix.test");
  EXPECT_NE(noteOf(moved, *result_)
                .find("moved to another domain: http://www.newhome.fix.test/; redirected: 301 to "
                      "http://www.newhome.fix.test/"),
            std::string::npos)
      << noteOf(moved, *result_);
  EXPECT_TRUE(partnerToJson(moved, localDay(result_->startedAt))["fetch"]["movedToAnotherDomain"]);
  // Adding "www." is no move.
  EXPECT_FALSE(movedToAnotherDomain(row("same.fix.test").fetch, "http://same.fix.test/"));
  EXPECT_EQ(noteOf(row("same.fix.test"), *result_).find("moved"), std::string::npos);

  const std::string html = auditToHtml(*result_, {});
  EXPECT_NE(html.find("moved to another domain: http://www.newhome.fix.test/"), std::string::npos);
  const std::string csv = auditToCsv(*result_, RowOrder::Page);
  EXPECT_NE(csv.find(",http://chain.fix.test/final,"), std::string::npos);
}

// A link written by a script and a bare mention of the domain are followed through verdict, cell,
// JSON, HTML and summary, so that no output can turn either into a link back.
TEST_F(FixtureWebReport, LinksSpidersNeverSeeAreNamedApartAndNeverAYes) {
  const PartnerResult& script = row("script.fix.test");
  const PartnerResult& text = row("text.fix.test");
  EXPECT_EQ(script.verdict, Verdict::ScriptOnly);
  EXPECT_EQ(text.verdict, Verdict::TextOnly);
  EXPECT_EQ(backLinkCell(script), "script");
  EXPECT_EQ(backLinkCell(text), "text");
  EXPECT_FALSE(linksBackByAnchor(script));
  EXPECT_FALSE(linksBackByAnchor(text));
  EXPECT_NE(noteOf(script, *result_), noteOf(text, *result_));
  EXPECT_EQ(partnerToJson(script, localDay(result_->startedAt))["mention"], "script");
  EXPECT_EQ(partnerToJson(text, localDay(result_->startedAt))["mention"], "text");
  EXPECT_EQ(partnerToJson(text, localDay(result_->startedAt))["verdict"], "text-only");
  // In the page, neither row carries the yes image.
  const std::string html = auditToHtml(*result_, {});
  for (const char* verdict : {"script-only", "text-only"}) {
    // The closing "><td" makes sure that the match is the opening tag of a table row and not
    // another use of the same attribute value in the page.
    const std::size_t start = html.find(std::string("data-verdict=\"") + verdict + "\"><td");
    ASSERT_NE(start, std::string::npos) << verdict;
    // find returns a position in the whole page, and substr wants a length, hence the subtraction.
    // Cutting at the row's end keeps the yes images of other partners out of the check.
    const std::string rowHtml = html.substr(start, html.find("</tr>", start) - start);
    EXPECT_EQ(rowHtml.find("class=\"yes\""), std::string::npos) << rowHtml;
    EXPECT_NE(rowHtml.find("class=\"no\""), std::string::npos) << rowHtml;
  }
  // And neither counts as a followed link back.
  const AuditSummary summary = summarize(*result_);
  EXPECT_EQ(summary.count(Verdict::TextOnly), 1u);
  EXPECT_EQ(summary.count(Verdict::ScriptOnly), 1u);
}

TEST_F(FixtureWebReport, AnXRobotsTagNofollowCountsLikeTheRobotsMeta) {
  const PartnerResult& tagged = row("xrobots.fix.test");
  EXPECT_EQ(tagged.verdict, Verdict::Nofollow);
  // nofollow holds where the rule came from, not just that there is one, and the note names that
  // source. For bing.fix.test it must be empty.
  EXPECT_EQ(tagged.nofollow, "X-Robots-Tag");
  EXPECT_EQ(noteOf(tagged, *result_), "the server's X-Robots-Tag header says nofollow");
  // A header for another crawler leaves the link followed.
  const PartnerResult& bing = row("bing.fix.test");
  EXPECT_FALSE(bing.nofollow);
  EXPECT_NE(bing.verdict, Verdict::Nofollow);
  // The followed links back: the chain, the two moves and bing's; not the tagged one.
  EXPECT_EQ(summarize(*result_).linkingBack, 4u);
}

}  // namespace
}  // namespace tevrak::report
