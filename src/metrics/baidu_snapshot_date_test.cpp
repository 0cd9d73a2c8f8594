// kz end to end: the query forms, the date pattern, and the retry through
// the application variable "bdkzurl" that every page of the application
// shares.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "metrics_test_fixture.h"

namespace tevrak::metrics {
namespace {

using automation::Variant;

// Both forms are named without a scheme. Unlike baidu's query, neither ends in a slash.
constexpr const char* kPlainQuery = "baidu.search.test/s?wd=mysite.test";
constexpr const char* kSiteQuery = "baidu.search.test/s?wd=site:mysite.test";
// Names the domain, but with no slash, size and date behind it and without the notice, so a call
// that reads it either retries or answers "M".
constexpr const char* kNeither = "<p>mysite.test 百度快照</p>";

// Reaches the variable through the application itself, so a test sees what other pages would see
// and can set it without a call to kz.
class KzTest : public MetricsTest {
 protected:
  Variant retryVariable() {
    Variant value;
    // A variable that was never set reads as Empty with an ok code, not as an error.
    EXPECT_EQ(application_.application()->getValue("bdkzurl", &value), automation::code::kOk);
    return value;
  }
  void setRetryVariable(const Variant& value) {
    // A failed ASSERT leaves only this helper; the calling test would go on.
    ASSERT_EQ(application_.application()->putValue("bdkzurl", value), automation::code::kOk);
  }
};

TEST_F(KzTest, ReadsTheDateOfTheDomainsEntry) {
  struct Case {
    const char* name;
    std::string dm;
    std::string page;
    const char* expected;
  };
  // A date counts only behind the domain, a slash, blanks, digits with a K, and blanks again. The
  // domain is escaped before it goes into the pattern: with a bare dot, "my-siteXtest/" would
  // match first and give 1999-1-1 instead of 2001-2-3.
  const std::vector<Case> cases = {
      {"a plain entry", "mysite.test", "mysite.test/ 12K 2024-05-06 - 百度快照", "2024-05-06"},
      {"one-digit month and day stay as printed", "mysite.test", "mysite.test/ 3K 2024-5-6", "2024-5-6"},
      {"tabs and line breaks around the size", "mysite.test", "mysite.test/\t 8K\n2023-11-2", "2023-11-2"},
      {"the first entry decides", "mysite.test", "mysite.test/ 1K 2020-1-1 mysite.test/ 2K 2021-2-2", "2020-1-1"},
      {"the entry wins over the notice", "mysite.test", "抱歉，没有找到 mysite.test/ 4K 2022-3-4", "2022-3-4"},
      {"the no-result notice", "mysite.test", "抱歉，没有找到与之相关的网页", "1970-01-01"},
      {"other letter case and a lower-case k", "my-site.test", "www.MY-SITE.Test/ 9k 2024-1-15", "2024-1-15"},
      {"a dot of dm is not any character", "my-site.test", "my-siteXtest/ 1K 1999-1-1 my-site.test/ 2K 2001-2-3",
       "2001-2-3"},
      {"every pattern character of dm is literal", "a+b(c)[d]{2}$^|?*.test", "a+b(c)[d]{2}$^|?*.test/ 5K 2019-9-9",
       "2019-9-9"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The value 1 selects the site form and rules out a retry, so each row needs only one prepared
    // page.
    setRetryVariable(Variant::int16(1));
    services_.answer("baidu.search.test/s?wd=site:" + row.dm, FakeServices::utf8Page(row.page));
    EXPECT_EQ(result("kz", row.dm), row.expected);
  }
}

TEST_F(KzTest, VariableChoosesTheQueryForm) {
  // The two forms give different dates, so the result alone tells which query was sent.
  services_.answer(kPlainQuery, FakeServices::utf8Page("mysite.test/ 1K 2024-1-1"));
  services_.answer(kSiteQuery, FakeServices::utf8Page("mysite.test/ 2K 2024-2-2"));
  struct Case {
    const char* name;
    std::optional<Variant> stored;
    const char* expected;
  };
  // kz compares the variable loosely with the 16-bit number 1. The 32-bit 1 equals it, but true
  // counts as -1 and the text "1" does not equal the number, so both of these stay in the plain
  // form.
  const std::vector<Case> cases = {
      {"never set", std::nullopt, "2024-1-1"},
      {"0", Variant::int16(0), "2024-1-1"},
      {"1", Variant::int16(1), "2024-2-2"},
      {"1 as a 32-bit integer", Variant::int32(1), "2024-2-2"},
      {"1 as a Boolean true is -1", Variant::boolean(true), "2024-1-1"},
      {"the text 1", Variant("1"), "2024-1-1"},
      {"2", Variant::int16(2), "2024-1-1"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new application for each row keeps one row's value from reaching the next; the first row
    // needs a variable that was never set.
    host::WebApplication application;
    host::PageRunner page(application, component::kProgId, host::Binding::Bound);
    if (row.stored) application.application()->putValue("bdkzurl", *row.stored);
    host::CallOutcome outcome = page.call("kz", {Variant("mysite.test"), Variant()});
    ASSERT_TRUE(outcome.value) << outcome.error->description();
    EXPECT_EQ(automation::toText(*outcome.value), row.expected);
  }
}

TEST_F(KzTest, RetriesOnceInTheSiteForm) {
  services_.answer(kPlainQuery, FakeServices::utf8Page(kNeither));
  std::optional<Variant> seenDuringRetry;
  // Runs while the nested call waits for its answer, that is, between storing 1 and storing 0.
  services_.answer(kSiteQuery, [&](const localweb::ServedRequest&) {
    // What any other page of the application reads while the retry runs.
    Variant value;
    application_.application()->getValue("bdkzurl", &value);
    seenDuringRetry = value;
    return FakeServices::utf8Page("mysite.test/ 6K 2024-6-1");
  });
  EXPECT_EQ(result("kz", "mysite.test"), "2024-6-1");
  EXPECT_EQ(services_.requests(), (std::vector<std::string>{kPlainQuery, kSiteQuery}));
  ASSERT_TRUE(seenDuringRetry);
  EXPECT_EQ(seenDuringRetry->kind(), automation::VariantKind::Int16);
  EXPECT_EQ(seenDuringRetry->asInt16(), 1);
  // The variable is not put back to the unset state it had before the call; a retry leaves a
  // 16-bit 0 behind.
  EXPECT_EQ(retryVariable().kind(), automation::VariantKind::Int16);
  EXPECT_EQ(retryVariable().asInt16(), 0);
}

TEST_F(KzTest, RetryOutcomes) {
  struct Case {
    const char* name;
    std::string sitePage;
    int status;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"the site form finds the notice", "抱歉，没有找到", 200, "1970-01-01"},
      {"the site form fails", "mysite.test/ 1K 2024-1-1", 503, "E"},
      {"the site form finds neither", kNeither, 200, "M"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // New services for each row start with an empty request list, so the comparison below covers
    // this row's two requests alone.
    FakeServices services;
    services.answer(kPlainQuery, FakeServices::utf8Page(kNeither));
    services.answer(kSiteQuery, FakeServices::utf8Page(row.sitePage, row.status));
    // Clears the 0 that the row before left. Empty does not equal 1, so the call starts in the
    // plain form and may retry.
    setRetryVariable(Variant());
    EXPECT_EQ(result("kz", "mysite.test"), row.expected);
    // The nested call's answer is final: even when it finds neither date nor notice, no third
    // request follows.
    EXPECT_EQ(services.requests(), (std::vector<std::string>{kPlainQuery, kSiteQuery}));
    EXPECT_TRUE(automation::looselyEquals(retryVariable(), Variant::int16(0)));
    // Rules out the Empty stored before the call, and so shows that 0 was really written.
    EXPECT_FALSE(retryVariable().isEmpty());
  }
}

TEST_F(KzTest, NoRetryWhenTheVariableIsOne) {
  setRetryVariable(Variant::int16(1));
  services_.answer(kSiteQuery, FakeServices::utf8Page(kNeither));
  // A call that starts in the site form has no other form to try, so it answers "M" after one
  // request. The variable keeps its 1 because only a retry writes to it.
  EXPECT_EQ(result("kz", "mysite.test"), "M");
  EXPECT_EQ(services_.requests(), std::vector<std::string>{kSiteQuery});
  EXPECT_EQ(retryVariable().asInt16(), 1);
}

TEST_F(KzTest, FailedFirstFetchIsTheErrorMarkerWithoutRetry) {
  // The page holds a date that would match, so "E" shows that the status is judged before the text
  // is searched.
  services_.answer(kPlainQuery, FakeServices::utf8Page("mysite.test/ 1K 2024-1-1", 503));
  EXPECT_EQ(result("kz", "mysite.test"), "E");
  EXPECT_EQ(services_.requests(), std::vector<std::string>{kPlainQuery});
  // Still Empty, since the variable is written only around a retry.
  EXPECT_TRUE(retryVariable().isEmpty());
}

TEST_F(KzTest, FailingRetrySetsTheVariableBackAndFails) {
  services_.answer(kPlainQuery, FakeServices::utf8Page(kNeither));
  // After status 200 the decoder's failure reaches the caller.
  localweb::Response unreadable = FakeServices::utf8Page("mysite.test/ 1K 2024-1-1");
  unreadable.headers = {{"Content-Type", "text/html; charset=x-no-such-charset"}};
  services_.answer(kSiteQuery, unreadable);
  // The failure arises in the nested call. retryInSiteForm catches it, stores 0 and throws it on,
  // so the outer call ends with the error and without a value.
  host::CallOutcome outcome = call("kz", "mysite.test");
  ASSERT_TRUE(outcome.error);
  EXPECT_FALSE(outcome.value);
  EXPECT_EQ(retryVariable().asInt16(), 0);

  // So the next call starts in the plain form again, and may retry.
  services_.answer(kSiteQuery, FakeServices::utf8Page("mysite.test/ 1K 2024-1-1"));
  EXPECT_EQ(result("kz", "mysite.test"), "2024-1-1");
  // The list covers both calls. Its third entry shows that the variable no longer selects the site
  // form, and its fourth that a retry is allowed again after the failed one.
  EXPECT_EQ(services_.requests(), (std::vector<std::string>{kPlainQuery, kSiteQuery, kPlainQuery, kSiteQuery}));
}

TEST_F(KzTest, NoneIsHandedOnUnchanged) {
  services_.answer(kPlainQuery, FakeServices::utf8Page(kNeither));
  services_.answer(kSiteQuery, FakeServices::utf8Page("mysite.test/ 1K 2024-1-1"));
  // Each round ends with the variable at 0, so each starts in the plain form and takes none
  // through both the outer and the nested call.
  for (const Variant& none : {Variant(), Variant::int16(7), Variant("text")}) {
    host::CallOutcome outcome = call("kz", "mysite.test", none);
    ASSERT_TRUE(outcome.value) << outcome.error->description();
    EXPECT_EQ(automation::toText(*outcome.value), "2024-1-1");
    // The arguments are looked at after the call, as the caller would find them; index 1 is none.
    // Kind and text are both compared, so a conversion that kept the text would be noticed too.
    EXPECT_EQ(outcome.arguments.at(1).kind(), none.kind());
    EXPECT_EQ(automation::toText(outcome.arguments.at(1)), automation::toText(none));
  }
}

TEST_F(KzTest, UnboundObjectFailsBeforeAnyRequest) {
  // kz reads the application variable before it can choose a query form, so an object without an
  // application fails first and nothing is sent.
  host::PageRunner page(application_, component::kProgId, host::Binding::Unbound);
  host::CallOutcome outcome = page.call("kz", {Variant("mysite.test"), Variant()});
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), automation::code::kObjectNotSet);
  EXPECT_TRUE(services_.requests().empty());
}

}  // namespace
}  // namespace tevrak::metrics
