// getLinks' harvest (links::harvestLinks: scanners of its own for the
// link, tag and host patterns, a literal exclusion searched plainly, taken
// hosts remembered and indexed) against two references on the same page
// texts: the straightforward harvest step by step by name
// (link_harvest_by_name), and the same steps in the JavaScript engine of
// node (testdata/link_harvest.js). The pages are the generated ones the
// benchmarks use, the worst cases, a table of pages made to trip each
// shortcut, and pages put together at random from the patterns' pieces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"
#include "link_harvest_by_name.h"
#include "links/link_harvest.h"
#include "testing/page_generator.h"

namespace tevrak::links {
namespace {

using automation::Variant;
using nlohmann::json;

// Filled by position in the tables below: three values make a case whose text all three harvests
// receive as it stands, five make one that node must decode for itself from the raw bytes.
struct HarvestCase {
  std::string label;
  std::string page;  // the text, as getHTML hands it over
  std::string dm;
  // For node: the bytes of the page and their charset, when the page came
  // from a body that was not UTF-8.
  std::string encodedPage = {};
  // nodeHarvests tells the two kinds of case apart by this field alone: while it is empty, page is
  // sent to node and encodedPage is not read.
  std::string charset = {};
};

// A getLinks result as JSON, in the form node's harvest writes: arrays,
// texts, counts and empty slots.
json toJson(const Variant& value) {
  // Both integer kinds become JSON integers, so a count of 1 compares equal to node's 1 whichever
  // width carried it.
  switch (value.kind()) {
    case automation::VariantKind::Array: {
      json array = json::array();
      // Arrays nest (the result holds the entries, each entry its address and text), so each
      // element goes through the same conversion and keeps its index.
      for (const Variant& element : value.asArray().elements()) array.push_back(toJson(element));
      return array;
    }
    case automation::VariantKind::String:
      return value.asString();
    case automation::VariantKind::Int16:
      return value.asInt16();
    case automation::VariantKind::Int32:
      return value.asInt64();
    // An empty slot has to stay visible as null: left out, it would shift the entries after it,
    // and slot 0 of the entries is such a slot.
    default:
      return nullptr;
  }
}

// The JSON of a getLinks result, or {"error": true}: node's errors carry
// their own words, and the codes are compared between our two harvests.
template <typename Harvest>
json outcome(Harvest harvest, std::string* errorCode) {
  // Only an AutomationError counts as a result to compare. Another exception passes through and
  // fails the test that called.
  try {
    return toJson(harvest());
  } catch (const automation::AutomationError& error) {
    // Written on failure only, so a string that is still empty afterwards means the harvest
    // returned normally.
    if (errorCode) *errorCode = std::to_string(error.code()) + " " + error.description();
    return json{{"error", true}};
  }
}

// Runs one case through both C++ harvests and leaves the fast one's JSON in result, which
// expectAllAgree later holds against node's.
void expectBothHarvestsAgree(const HarvestCase& c, json* result) {
  std::string fastError;
  std::string plainError;
  *result = outcome([&] { return harvestLinks(c.page, c.dm); }, &fastError);
  const json plain = outcome([&] { return harvestLinksByName(c.page, c.dm); }, &plainError);
  // Two failures give the same JSON whatever their causes, so the error strings are compared as
  // well; when both harvests succeed, both strings are empty. EXPECT rather than ASSERT lets the
  // remaining cases run after a mismatch.
  EXPECT_EQ(*result, plain) << c.label;
  EXPECT_EQ(fastError, plainError) << c.label;
}

// ---- node

std::string shellQuote(const std::string& text) {
  // Nothing can be escaped inside single quotes in a POSIX shell, so a quote in the text closes
  // the string, adds an escaped quote and opens the string again: a'b becomes 'a'\''b'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shell returns a non-zero status when it finds no node, so one comparison covers both a
// missing and a failing program.
bool nodeAvailable() { return std::system("node --version > /dev/null 2>&1") == 0; }

// A file in the temporary directory, removed with its owner.
class TempFile {
 public:
  // Only composes the path; the file comes into being through write or a shell redirection. The
  // process id keeps test processes that run at the same time apart, but within one process each
  // live TempFile needs a name of its own.
  explicit TempFile(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)) {}
  // A copy would remove the file while the other owner still needs it. Deleting the copy
  // operations leaves no move either, which is why nodeHarvests holds its files through
  // unique_ptr.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // The overload with an error code is used because an exception leaving a destructor would end
  // the process. A file that was never created is no error here.
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  // The stream is a temporary, so it is flushed and closed by the end of the statement, before
  // node is started to read the file. Binary mode keeps line breaks and encoded bytes as they are.
  void write(std::string_view bytes) const {
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// Node's result for every case, in order.
json nodeHarvests(const std::vector<HarvestCase>& cases) {
  const char* sourceDir = std::getenv("TEVRAK_SOURCE_DIR");
  if (sourceDir == nullptr) throw std::runtime_error("TEVRAK_SOURCE_DIR is not set");
  const auto script = std::filesystem::path(sourceDir) / "src/links/testdata/link_harvest.js";
  // Owns the encoded pages until the function returns: they must still exist when node runs, long
  // after the loop that wrote them.
  std::vector<std::unique_ptr<TempFile>> bodies;
  json list = json::array();
  for (const HarvestCase& c : cases) {
    // Text travels inside the JSON. Encoded bytes cannot, since a JSON string has to be UTF-8, so
    // such a page goes into a file of its own and the list names that file and its charset.
    if (c.charset.empty()) {
      list.push_back({{"page", c.page}, {"dm", c.dm}});
      continue;
    }
    // The size is read before the new element is added, so the files are numbered 0, 1, 2 and no
    // two share a path.
    bodies.push_back(std::make_unique<TempFile>("link-harvest-body-" + std::to_string(bodies.size())));
    bodies.back()->write(c.encodedPage);
    list.push_back({{"file", bodies.back()->path().string()}, {"charset", c.charset}, {"dm", c.dm}});
  }
  const TempFile input("link-harvest-cases.json");
  const TempFile output("link-harvest-results.json");
  // dump throws on a string that is not valid UTF-8, so every page without a charset, and every
  // dm, must be valid UTF-8.
  input.write(list.dump());
  const std::string command = "node " + shellQuote(script.string()) + " --cases " + shellQuote(input.path().string()) +
                              " > " + shellQuote(output.path().string());
  // A non-zero exit fails the whole run. The error of a single case is expected in the results
  // instead, as an object with an "error" member.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("node failed: " + command);
  std::ifstream in(output.path());
  std::stringstream text;
  text << in.rdbuf();
  json results = json::parse(text.str());
  // Reduces node's errors to the form outcome gives: {"error": "some message"} becomes {"error":
  // true}, and then equals a failed C++ harvest of the same case.
  for (json& result : results) {
    if (result.is_object() && result.contains("error")) result = json{{"error", true}};
  }
  return results;
}

// The two C++ harvests are compared first, so a machine without node still gets that half of the
// test. The skip returns from this function only, and a caller's later statements would still run.
void expectAllAgree(const std::vector<HarvestCase>& cases) {
  std::vector<json> ours(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) expectBothHarvestsAgree(cases[i], &ours[i]);
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed; the comparison with its engine needs it";
  const json node = nodeHarvests(cases);
  // Has to be fatal: the loop below indexes node's results by case number and would run past the
  // end of a shorter list.
  ASSERT_EQ(node.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ours[i], node[i]) << cases[i].label;
}

// Puts both strings in unescaped, so a quote or ">" in an argument becomes part of the markup that
// the scanners see.
std::string anchor(const std::string& address, const std::string& text) {
  return "<a href=\"" + address + "\">" + text + "</a>\n";
}

// The hosts are p1.test, p2.test and so on up to count. None is part of another (p1.test does not
// occur in p11.test, as the dot must follow the number), so the taken-hosts rule drops none of
// them.
std::string manyHosts(int count) {
  std::string page;
  for (int i = 1; i <= count; ++i) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
    // "literal" + std::string.
    std::string host("http://p");
    host += std::to_string(i);
    host += ".test/";
    page += anchor(host, std::to_string(i));
  }
  return page;
}

// The table holds no expected results: a label says what its page is meant to exercise, and the
// test is that the harvests agree on it.
TEST(LinkHarvestEquality, TrickyPages) {
  const std::vector<HarvestCase> cases = {
      {"empty page", "", "my.test"},
      {"relative links only", anchor("/a.html", "A") + anchor("b.html", "B"), "my.test"},
      {"own hosts and listed domains only",
       anchor("http://www.my.test/", "Own") + anchor("http://beian.miit.gov.cn/", "Filing") +
           anchor("http://www.google.com.hk/", "G") + anchor("http://js.users.51.la/1.js", "Counter"),
       "my.test"},
      {"a host inside an earlier host is taken", anchor("http://www.p.test/", "Sub") + anchor("http://p.test/", "Bare"),
       "my.test"},
      {"an earlier host inside a later one is not",
       anchor("http://p.test/", "Bare") + anchor("http://www.p.test/", "Sub"), "my.test"},
      {"hosts found across the comma between taken hosts",
       anchor("http://a,b.test/", "Comma") + anchor("http://b.test,c/", "Other") + anchor("http://test,a/", "New") +
           anchor("http://x.y/", "X") + anchor("http://z.w/", "Z") + anchor("http://y,z/", "Across"),
       "my.test"},
      {"short hosts inside longer ones",
       anchor("http://ab.c/", "Long") + anchor("http://b/", "One") + anchor("http://b.c/", "Two") +
           anchor("http://,a/", "Across") + anchor("http://ba/", "New"),
       "my.test"},
      {"hosts that differ only in case",
       anchor("http://WWW.P.TEST/", "Caps") + anchor("http://www.p.test/", "Small") +
           anchor("http://www.p.test/x", "Again"),
       "my.test"},
      {"the malformed host once", anchor("http:///a", "One") + anchor("http:///b", "Two"), "my.test"},
      {"tags removed from the text",
       "<a href=\"http://p.test/\"><b>Bold</b> <img src=\"x.gif\"></a><a href=http://q.test/><img src=y.gif></a>"
       "<a href='http://r.test/'>a < b &amp; c&nbsp;d</a>",
       "my.test"},
      {"an unclosed anchor after the last closing tag",
       anchor("http://p.test/", "P") + "<a href=http://q.test/>Q <b>never closed</b>", "my.test"},
      {"the last closing tag in capitals", "<A HREF=\"HTTP://P.TEST/\">P</A> tail <a href=http://q.test/>Q", "my.test"},
      {"a relative anchor runs into the next absolute one",
       "<a href=\"/rel\">Rel</a> <abbr title=x>ab</abbr> <a href=\"http://p.test/\">P</a>", "my.test"},
      {"a closing tag inside the address", "<a href=http://p.test/</a>>T</a> <a href=http://q.test/>Q</a>", "my.test"},
      {"a closing tag cut short", "<a href=http://p.test/>T</a <a href=http://q.test/>Q</a>", "my.test"},
      {"ports, line breaks and non-ASCII in addresses",
       anchor("http://p.test:8080/bbs/", "Port") + "<a href=http://q.test/x\ny>Break</a>" +
           anchor("http://中文.test/", "中文"),
       "my.test"},
      {"upper-case scheme", "<A HREF=HTTP://P.TEST/>Caps</A>", "my.test"},
      {"a hyphenated dm", anchor("http://www.my-site.test/", "Own") + anchor("http://other.test/", "Other"),
       "my-site.test"},
      {"a dm that is no pattern, with links", anchor("http://p.test/", "P"), "bad(dm"},
      {"a dm that is no pattern, without links", anchor("/p", "P"), "bad(dm"},
      {"nine accepted links", manyHosts(9), "my.test"},
      {"ten accepted links", manyHosts(10), "my.test"},
      {"twenty accepted links", manyHosts(20), "my.test"},
  };
  expectAllAgree(cases);
}

// Pages put together at random from the pieces that the link, tag and host
// scanners look for, whole anchors among them, so that every way in which a
// shortcut of theirs could part from the patterns' backtracking comes up:
// nested and unclosed anchors, quotes inside addresses, the stops of the
// address's run, tags in the text, "http://" again inside an address; and
// domains that are literal text, empty, or patterns of the page's own.
TEST(LinkHarvestEquality, PagesOfRandomPieces) {
  // Each piece is valid UTF-8 by itself, and so is any sequence of them, which nodeHarvests needs
  // to send the page as JSON. A piece cut inside a character would break that.
  static const std::vector<std::string> kPieces = {"<a",
                                                   "<A",
                                                   "<a ",
                                                   "<a href=",
                                                   "<A HREF='",
                                                   "<a href=\"",
                                                   "href=",
                                                   "HrEf=",
                                                   "href='",
                                                   "href=\"",
                                                   "'",
                                                   "\"",
                                                   "http://",
                                                   "HTTP://",
                                                   "http:///",
                                                   "http://p.test/",
                                                   "http://my.test",
                                                   "http://Q.test:81",
                                                   "hTTp://p.test",
                                                   "/",
                                                   ">",
                                                   "\">",
                                                   "'>",
                                                   "<",
                                                   "<>",
                                                   "</a>",
                                                   "</A>",
                                                   "</a",
                                                   "<b>",
                                                   "</b>",
                                                   "\t",
                                                   "\x01",
                                                   " ",
                                                   "\n",
                                                   "x",
                                                   "=",
                                                   ":",
                                                   ",",
                                                   "p.test",
                                                   "my.test",
                                                   "BAIDU.com",
                                                   "é",
                                                   "中文",
                                                   "a",
                                                   "text</a>"};
  static const std::vector<std::string> kDomains = {"my.test", "p.test", "", "p", "Q.TEST", "p.te[s]t", "x_y", "a(b"};
  // The fixed seed, and remainders in place of the library's distributions, whose results differ
  // between implementations, give the same pages everywhere, so the number in a label is enough to
  // find a failing page again. An added or reordered draw changes the pages that follow it.
  std::mt19937 random(27);
  std::vector<HarvestCase> cases;
  for (int i = 0; i < 3000; ++i) {
    std::string page;
    // From 0 to 47 pieces, so an empty page can come up too.
    const std::size_t pieces = random() % 48;
    for (std::size_t k = 0; k < pieces; ++k) page += kPieces[random() % kPieces.size()];
    cases.push_back({"random page " + std::to_string(i), page, kDomains[random() % kDomains.size()]});
  }
  // The cases are gathered first so that one node process serves all 3000.
  expectAllAgree(cases);
}

// Turns encoded bytes into text through the component's own bianma method, called as a page would
// call it, so that the C++ harvests read what a real fetch in that charset would be decoded to by
// the component.
std::string decodeWithBianma(const std::string& bytes, const std::string& charset) {
  const host::WebApplication application;
  host::PageRunner page(application, component::kProgId, host::Binding::Bound);
  host::CallOutcome outcome =
      page.call("bianma", {Variant(automation::ByteArray(bytes.begin(), bytes.end())), Variant(charset)});
  // The value is read only once the error is ruled out. Throwing makes a failed decoding fail the
  // test instead of comparing harvests of a wrong text.
  if (outcome.error) throw *outcome.error;
  return automation::toText(*outcome.value);
}

// The GBK case reaches the two sides differently: the C++ harvests get text decoded by bianma,
// node gets the raw bytes with the charset name and decodes them itself. Agreement there covers
// the decoding as well as the harvest.
TEST(LinkHarvestEquality, GeneratedPages) {
  const std::string dm(testing::kPortalDomain);
  const std::string gbkText = testing::portalPage(100 * 1024, testing::PageCharset::Gbk);
  const std::string gbkBytes = testing::encodeGbk(gbkText);
  const std::vector<HarvestCase> cases = {
      {"portal page of 100 KB", testing::portalPage(100 * 1024, testing::PageCharset::Utf8), dm},
      {"portal page of 1 MB", testing::portalPage(1024 * 1024, testing::PageCharset::Utf8), dm},
      {"portal page of 100 KB in GBK", decodeWithBianma(gbkBytes, "gbk"), dm, gbkBytes, "gbk"},
      {"anchors without href", testing::anchorsWithoutHref(100 * 1024), dm},
      {"an unclosed anchor", testing::unclosedAnchor(8 * 1024), dm},
      {"a link at the end", testing::linkAtEnd(1024 * 1024), dm},
  };
  // Checks that encoding to GBK and decoding with bianma gives back the generated text. The index
  // is the position of the GBK case in the table, so a case inserted before it has to move the
  // index too.
  EXPECT_EQ(cases[2].page, gbkText);
  expectAllAgree(cases);
}

// Only the fast harvest runs on this page of 64 * 1024 * 1024 = 67,108,864 bytes; the expected
// result is written out in place of the two references.
TEST(LinkHarvestEquality, APageAsLargeAsTheBodyCapWithOneLinkAtItsEnd) {
  const std::string page = testing::linkAtEnd(64 * 1024 * 1024);
  const json result = toJson(harvestLinks(page, testing::kPortalDomain));
  // One accepted link gives a count of 1 and a group counter of 1. The entries start with an empty
  // slot, so the link stands at index 1.
  const json expected =
      json::array({json::array({nullptr, json::array({testing::kLastLinkAddress, testing::kLastLinkText})}), 1, 1});
  EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace tevrak::links
