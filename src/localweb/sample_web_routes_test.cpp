#include "localweb/sample_web_routes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "automation/automation_error.h"
#include "localweb/sample_web_state.h"

namespace tevrak::localweb {
namespace {

namespace fs = std::filesystem;

// A table file and its body files in a fresh folder, removed afterwards.
class RouteFolder {
 public:
  // The process id keeps test programs that run at once apart. Two folders alive in one process
  // would share a path, so a test holds one at a time.
  RouteFolder() : folder_(fs::temp_directory_path() / ("tevrak-routes-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
  }
  // The error_code overload does not throw for a failed removal; an exception leaving a destructor
  // would end the test program.
  ~RouteFolder() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the path is handed back. Binary mode keeps the bytes as given.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }

 private:
  fs::path folder_;
};

TEST(SampleWebRoutesTest, ExactBeatsLongerPrefixBeatsShorterPrefix) {
  RouteFolder folder;
  folder.write("a.html", "A");
  // The rows run from the shorter prefix to the exact path, so a search that took the first match
  // would fail here. The comment and the blank line give no route, which leaves five.
  const fs::path table = folder.write("routes.txt",
                                      "# comment\n"
                                      "\n"
                                      "Search.Test  /s?wd=*           200 0  text/html  a.html\n"
                                      "search.test  /s?wd=site:*      500 0  -          -\n"
                                      "search.test  /s?wd=site:a.com  404 25 text/plain a.html\n"
                                      "down.test    /                 drop 5 -          -\n"
                                      "later.test   /                 drop>429>200 0 - -\n");
  const SampleWebRoutes routes = SampleWebRoutes::load(table);
  ASSERT_EQ(routes.routes().size(), 5u);
  // Here -1 stands for no route at all and an empty optional for a route that drops the
  // connection.
  const auto statusFor = [&](std::string_view host, std::string_view path) -> std::optional<int> {
    const SampleRoute* route = routes.find(host, path);
    return route ? route->status : std::optional<int>(-1);
  };
  EXPECT_EQ(statusFor("search.test", "/s?wd=site:a.com"), 404);
  // The host matches in any letter case. The trailing slash rules out the exact route, and of the
  // two prefixes that still fit, "/s?wd=site:" is longer than "/s?wd=", so 500 wins over 200.
  EXPECT_EQ(statusFor("SEARCH.test", "/s?wd=site:a.com/"), 500);
  EXPECT_EQ(statusFor("search.test", "/s?wd=a.com"), 200);
  EXPECT_EQ(statusFor("search.test", "/search"), -1);
  EXPECT_EQ(statusFor("other.test", "/s?wd=a.com"), -1);
  EXPECT_EQ(statusFor("down.test", "/"), std::nullopt);
  EXPECT_EQ(statusFor("later.test", "/"), 200);
  // The last answer becomes the route's status and those before it go to earlier in the order
  // written: drop>429>200 gives an empty optional, then 429, with status 200.
  EXPECT_EQ(routes.find("later.test", "/")->earlier, (std::vector<std::optional<int>>{std::nullopt, 429}));

  const SampleRoute* exact = routes.find("search.test", "/s?wd=site:a.com");
  EXPECT_EQ(exact->body, "A");
  EXPECT_EQ(exact->contentType, "text/plain");
  EXPECT_EQ(exact->delay, std::chrono::milliseconds(25));
  const SampleRoute* bodiless = routes.find("search.test", "/s?wd=site:b.com");
  EXPECT_EQ(bodiless->body, "");
  EXPECT_EQ(bodiless->contentType, std::nullopt);
}

TEST(SampleWebRoutesTest, MalformedTablesSayWhere) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"a.test / 200 0 text/html\n", "line 2"},          // a field missing
      {"a.test / 200 0 text/html - extra\n", "line 2"},  // one too many
      {"a.test / OK 0 text/html -\n", "line 2"},         // status not a number
      {"a.test / 99 0 text/html -\n", "line 2"},         // status out of range
      {"a.test / drop>>200 0 text/html -\n", "line 2"},  // an empty answer
      {"a.test / 200 soon text/html -\n", "line 2"},     // delay not a number
      {"a.test / 200 -5 text/html -\n", "line 2"},       // negative delay
      {"a.test / 200 0 text/html no-such-file.html\n", "no-such-file.html"},
  };
  for (const Case& c : cases) {
    RouteFolder folder;
    const fs::path table = folder.write("routes.txt", std::string("# first\n") + c.line);
    try {
      SampleWebRoutes::load(table);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const automation::AutomationError& error) {
      EXPECT_NE(error.description().find(c.said), std::string::npos) << error.description();
    }
  }
}

TEST(SampleWebRoutesTest, TheBundledSampleWebLoads) {
  const fs::path table = fs::path(std::getenv("TEVRAK_SOURCE_DIR")) / "sampleweb" / "routes.txt";
  const SampleWebRoutes routes = SampleWebRoutes::load(table);
  const SampleRoute* home = routes.find("chayuan.example", "/");
  ASSERT_NE(home, nullptr);
  // The home page is kept in gb2312: "友情链接" in that charset.
  EXPECT_NE(home->body.find("\xD3\xD1\xC7\xE9\xC1\xB4\xBD\xD3"), std::string::npos);
  EXPECT_NE(routes.find("baidu.sample.test", "/s?wd=anything"), nullptr);
}

TEST(SampleWebRoutesTest, ALaterStateStandsOverTheFirst) {
  RouteFolder folder;
  folder.write("a.html", "A");
  folder.write("b.html", "B");
  folder.write("routes.txt",
               "home.test / 200 0 text/html a.html\n"
               "home.test /about 200 0 text/html a.html\n"
               "home.test /x* 200 0 text/html a.html\n");
  // One row repeats an earlier host and path and two are new. The exact "/x" and the earlier
  // prefix "/x*" are different routes and both stay, so 3 + 3 - 1 gives the 5 routes counted
  // below.
  folder.write("routes-2.txt",
               "home.test / 200 0 text/html b.html\n"
               "home.test /x 500 0 - -\n"
               "new.test / drop 0 - -\n");
  // Written only to learn the folder's path, which RouteFolder keeps private.
  const fs::path path = folder.write("unused", "");
  const SampleWebRoutes first = loadSampleWebState(path.parent_path(), 1);
  EXPECT_EQ(first.find("home.test", "/")->body, "A");
  EXPECT_EQ(first.find("new.test", "/"), nullptr);
  const SampleWebRoutes second = loadSampleWebState(path.parent_path(), 2);
  EXPECT_EQ(second.find("home.test", "/")->body, "B");
  EXPECT_EQ(second.find("home.test", "/about")->body, "A");
  // An exact path of the later state does not hide the earlier prefix.
  EXPECT_EQ(second.find("home.test", "/x")->status, 500);
  EXPECT_EQ(second.find("home.test", "/xy")->body, "A");
  EXPECT_FALSE(second.find("new.test", "/")->status);
  EXPECT_EQ(second.routes().size(), 5u);
  // 3 and 0 lie just outside the two states and are refused before a table is read.
  EXPECT_THROW(loadSampleWebState(path.parent_path(), 3), automation::AutomationError);
  EXPECT_THROW(loadSampleWebState(path.parent_path(), 0), automation::AutomationError);
}

TEST(SampleWebRoutesTest, TheBundledSampleWebHasASecondState) {
  const fs::path folder = fs::path(TEVRAK_TEST_SOURCE_DIR) / "sampleweb";
  // The host is absent from state 1 and present in state 2, so a load that ignored the state
  // number would fail one of the two checks.
  EXPECT_EQ(loadSampleWebState(folder, 1).find("chahua.example", "/"), nullptr);
  const SampleWebRoutes second = loadSampleWebState(folder, 2);
  ASSERT_NE(second.find("chahua.example", "/"), nullptr);
  EXPECT_FALSE(second.find("weiqi.example", "/")->status);
}

}  // namespace
}  // namespace tevrak::localweb
