/*
 * Checks how homePageFailureOf sorts fetches into pages and faults, on PageFetch values built in
 * memory. Two helpers make an answered and a failed fetch, homePageFetch supplies the undecodable
 * one, and a table pairs each failing fetch with the fault and status expected.
 */
#include "audit/home_page.h"

#include <gtest/gtest.h>

namespace tevrak::audit {
namespace {

PageFetch answer(int status, std::string text) {
  PageFetch fetch;
  fetch.httpStatus = status;
  fetch.pageText = std::move(text);
  return fetch;
}

// Leaves httpStatus unset, which the table expects as nullopt for both failed requests.
PageFetch noAnswer(std::string failure) {
  PageFetch fetch;
  fetch.outcome = FetchOutcome::RequestFailed;
  fetch.failure = std::move(failure);
  return fetch;
}

// Which home pages give a page, and why the others do not.
TEST(HomePageTest, OnlyAPageWithABodyIsAPage) {
  EXPECT_FALSE(homePageFailureOf(answer(200, "<a href=\"http://p.example/\">p</a>")).has_value());
  EXPECT_FALSE(homePageFailureOf(answer(203, "<p>no links, still a page</p>")).has_value());
  struct Case {
    PageFetch fetch;
    HomePageFault fault;
    std::optional<int> status;
  };
  // The 404 has a link in its body and still fails, since the status is judged before the text.
  // The redirect message sits inside a longer one, which exercises the search by substring.
  const Case cases[] = {
      {answer(404, "<h1>Not Found</h1><a href=\"http://ad.example/\">ad</a>"), HomePageFault::HttpStatus, 404},
      {answer(500, ""), HomePageFault::HttpStatus, 500},
      {answer(200, ""), HomePageFault::Empty, 200},
      {answer(200, " \r\n\t "), HomePageFault::Empty, 200},
      {noAnswer("The data necessary ... (the request failed: The redirection failed: more than 10 redirects, "
                "starting at http://loop.example/)"),
       HomePageFault::RedirectLoop, std::nullopt},
      {noAnswer("The server name or address could not be resolved"), HomePageFault::NoAnswer, std::nullopt},
      {homePageFetch(nullptr, std::string("\"x-no-such-charset\" is not a known character set")),
       HomePageFault::Undecodable, 200},
  };
  for (const Case& c : cases) {
    const auto failure = homePageFailureOf(c.fetch);
    // Ends the test on a missing failure, since the next lines dereference it.
    ASSERT_TRUE(failure.has_value()) << c.fetch.pageText;
    EXPECT_EQ(failure->fault, c.fault) << homePageFaultName(c.fault);
    EXPECT_EQ(failure->httpStatus, c.status) << homePageFaultName(c.fault);
  }
  EXPECT_EQ(homePageFailureOf(noAnswer("The server name or address could not be resolved"))->requestCause,
            FailureCause::Dns);
}

}  // namespace
}  // namespace tevrak::audit
