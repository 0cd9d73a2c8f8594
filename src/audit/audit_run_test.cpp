// The run of many sites on call tasks, against a small web of its own that
// counts and times what reaches it: shared partners fetched once, hosts
// asked about once, and each kind of call kept to its own bound and pace.
#include "audit/audit_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "localweb/local_web_server.h"
#include "localweb/sample_web_server.h"
#include "testing/sample_web_environment.h"

namespace tevrak::audit {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using localweb::LocalWebServer;
using localweb::ResponseWriter;
using localweb::ServedRequest;

constexpr const char* kServiceHosts[] = {"baidu.run.test", "google.run.test", "pr.run.test"};

std::string homePage(const std::vector<std::string>& partners) {
  std::string page = "<html><body><ul>";
  for (const std::string& host : partners) page += "<li><a href=\"http://" + host + "/\">" + host + "</a></li>";
  return page + "</ul></body></html>";
}

// Sites a.run.test and b.run.test; partners p1..pN link back to both. Each
// answer waits `delay`; the server keeps every request's host, path and the
// requests in flight per host. With `holdPages`, a partner page's request
// is held until that many are in flight at once (or 20 s have passed); with
// UntilRobots, until the partner's robots.txt has been asked for (or 20 s
// have passed). Both show an overlap without a clock. With
// RobotsUntilHangUp, partner pages are missing (answered once their
// robots.txt has been asked for) and each robots.txt is held until the
// client hangs up.
enum class PageHold { None, UntilRobots, RobotsUntilHangUp };

class RunWeb {
 public:
  explicit RunWeb(int partners, std::chrono::milliseconds delay, std::size_t holdPages = 0,
                  PageHold hold = PageHold::None)
      : delay_(delay),
        holdPages_(holdPages),
        hold_(hold),
        server_([this](const ServedRequest& request, ResponseWriter& writer) { answer(request, writer); }) {
    for (int i = 1; i <= partners; ++i) partners_.push_back("p" + std::to_string(i) + ".run.test");
    testing::useHttpProxy(server_.origin());
    testing::useServiceHosts(kServiceHosts[0], kServiceHosts[1], kServiceHosts[2]);
  }

  struct Seen {
    std::string host, path;
    Clock::time_point at;
  };

  std::vector<Seen> seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t mostInFlight(const std::string& host) {
    const std::lock_guard lock(mutex_);
    return mostInFlight_[host];
  }
  // The most requests in flight at once to the partners' pages together
  // (their robots.txt apart).
  std::size_t mostPagesInFlight() {
    const std::lock_guard lock(mutex_);
    return mostPages_;
  }
  // The partner pages whose robots.txt was asked for while they were held.
  std::size_t pagesBesideRobots() {
    const std::lock_guard lock(mutex_);
    return pagesBesideRobots_;
  }
  // Whether `count` held robots.txt requests were hung up on by the client
  // within 20 s.
  bool robotsHungUp(std::size_t count) {
    std::unique_lock lock(mutex_);
    return robotsCame_.wait_for(lock, 20s, [&] { return robotsHungUp_ >= count; });
  }
  std::vector<std::string> partners_;

 private:
  bool isPartner(const std::string& host) const {
    return host.size() > 1 && host[0] == 'p' && std::isdigit(static_cast<unsigned char>(host[1])) &&
           host.ends_with(".run.test");
  }
  bool isPartnerPage(const ServedRequest& request) const { return isPartner(request.host) && request.path == "/"; }

  void answer(const ServedRequest& request, ResponseWriter& writer) {
    {
      const std::lock_guard lock(mutex_);
      seen_.push_back({request.host, request.path, Clock::now()});
      std::size_t& now = inFlight_[request.host];
      mostInFlight_[request.host] = std::max(mostInFlight_[request.host], ++now);
      if (isPartnerPage(request)) mostPages_ = std::max(mostPages_, ++pagesInFlight_);
      if (request.path == "/robots.txt") robotsAsked_.push_back(request.host);
    }
    if (holdPages_ > 0 && isPartnerPage(request)) {
      std::unique_lock lock(mutex_);
      enoughPages_.notify_all();
      enoughPages_.wait_for(lock, 20s, [this] { return mostPages_ >= holdPages_; });
    }
    if (isPartner(request.host)) {
      std::unique_lock lock(mutex_);
      const auto robotsAsked = [&] {
        return std::find(robotsAsked_.begin(), robotsAsked_.end(), request.host) != robotsAsked_.end();
      };
      if (request.path == "/robots.txt") {
        robotsCame_.notify_all();
      } else if (hold_ != PageHold::None && robotsCame_.wait_for(lock, 20s, robotsAsked)) {
        ++pagesBesideRobots_;
      }
    }
    std::this_thread::sleep_for(delay_);
    if (hold_ == PageHold::RobotsUntilHangUp && isPartner(request.host) && request.path == "/robots.txt") {
      writer.stall();
      const std::lock_guard lock(mutex_);
      --inFlight_[request.host];
      ++robotsHungUp_;
      robotsCame_.notify_all();
      return;
    }
    if (request.host == "down.run.test") {
      {
        const std::lock_guard lock(mutex_);
        --inFlight_[request.host];
      }
      writer.close(localweb::CloseStyle::Reset);
      return;
    }
    localweb::Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if (request.host == "a.run.test" || request.host == "b.run.test") {
      response.body = homePage(partners_);
    } else if (isPartnerPage(request) && hold_ != PageHold::RobotsUntilHangUp) {
      response.body = "<a href=\"http://a.run.test/\">a</a> <a href=\"http://b.run.test/\">b</a>";
    } else {
      response.status = 404;
      response.reason = "Not Found";
    }
    {
      const std::lock_guard lock(mutex_);
      --inFlight_[request.host];
      if (isPartnerPage(request)) --pagesInFlight_;
    }
    writer.send(response);
  }

  const std::chrono::milliseconds delay_;
  const std::size_t holdPages_;
  const PageHold hold_;
  std::mutex mutex_;
  std::condition_variable enoughPages_, robotsCame_;
  std::vector<std::string> robotsAsked_;  // the hosts whose robots.txt was asked for
  std::size_t pagesBesideRobots_ = 0, robotsHungUp_ = 0;
  std::vector<Seen> seen_;
  std::map<std::string, std::size_t> inFlight_, mostInFlight_;
  std::size_t pagesInFlight_ = 0, mostPages_ = 0;
  LocalWebServer server_;
};

RunRequest runOf(std::vector<std::string> domains, unsigned jobs, unsigned serviceJobs) {
  RunRequest run;
  run.domains = std::move(domains);
  run.settings.jobs = jobs;
  run.settings.serviceJobs = serviceJobs;
  run.settings.retry.retries = 0;
  return run;
}

std::size_t countOf(const std::vector<RunWeb::Seen>& seen, const std::string& host, const std::string& path) {
  return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const RunWeb::Seen& request) {
    return request.host == host && request.path == path;
  }));
}

std::size_t serviceQueriesAbout(const std::vector<RunWeb::Seen>& seen, const std::string& partner) {
  return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const RunWeb::Seen& request) {
    return std::find(std::begin(kServiceHosts), std::end(kServiceHosts), request.host) != std::end(kServiceHosts) &&
           request.path.find(partner) != std::string::npos;
  }));
}

TEST(AuditRunTest, APartnerOfTwoSitesIsFetchedOnceAndJudgedForEach) {
  host::WebApplication application;
  std::size_t queriesForOneSite = 0;
  {
    RunWeb web(3, 0ms);
    const std::vector<SiteAudit> one = runAudits(application, runOf({"a.run.test"}, 8, 4));
    queriesForOneSite = serviceQueriesAbout(web.seen(), "p1.run.test");
  }
  RunWeb web(3, 0ms);
  std::vector<std::size_t> sitesSeen;
  RunObserver observer;
  std::size_t judgedAhead = 0;
  observer.pageJudged = [&](std::size_t, const PartnerLink&, const BackLinkJudgment& judgment) {
    judgedAhead += judgment.backLink == true ? 1 : 0;
  };
  observer.partnerDone = [&](std::size_t site, const PartnerResult&, const RunProgress&) { sitesSeen.push_back(site); };
  const std::vector<SiteAudit> sites =
      runAudits(application, runOf({"a.run.test", "b.run.test", "A.run.test"}, 8, 4), observer);

  ASSERT_EQ(sites.size(), 2u);  // the repeated domain is audited once
  for (const SiteAudit& site : sites) {
    EXPECT_FALSE(site.error.has_value());
    ASSERT_EQ(site.audit.partners.size(), 3u) << site.audit.domain;
    for (const PartnerResult& partner : site.audit.partners) {
      EXPECT_EQ(partner.backLink, true) << site.audit.domain << " " << partner.link.host;
      EXPECT_TRUE(partner.backLinkAnchor);
      EXPECT_EQ(partner.fetch.httpStatus, 200);
    }
  }
  EXPECT_EQ(judgedAhead, 6u);  // each page, for each site
  EXPECT_EQ(std::count(sitesSeen.begin(), sitesSeen.end(), 0u), 3);
  EXPECT_EQ(std::count(sitesSeen.begin(), sitesSeen.end(), 1u), 3);
  const auto seen = web.seen();
  // One fetch of a home page gives both its status and its list.
  EXPECT_EQ(countOf(seen, "a.run.test", "/"), 1u);
  EXPECT_EQ(countOf(seen, "b.run.test", "/"), 1u);
  for (const std::string& partner : web.partners_) {
    EXPECT_EQ(countOf(seen, partner, "/"), 1u) << partner;
    EXPECT_EQ(countOf(seen, partner, "/robots.txt"), 1u) << partner;
  }
  ASSERT_GT(queriesForOneSite, 0u);
  EXPECT_EQ(serviceQueriesAbout(seen, "p1.run.test"), queriesForOneSite);
}

TEST(AuditRunTest, PageFetchesAndEachSearchServiceKeepToTheirOwnBounds) {
  host::WebApplication application;
  RunWeb web(12, 150ms, 3);
  RunProgress last;
  RunObserver observer;
  observer.callDone = [&](const RunProgress& progress) { last = progress; };
  observer.partnerDone = [&](std::size_t, const PartnerResult&, const RunProgress& progress) { last = progress; };
  const std::vector<SiteAudit> sites = runAudits(application, runOf({"a.run.test"}, 8, 2), observer);
  ASSERT_EQ(sites.front().audit.partners.size(), 12u);
  EXPECT_EQ(last.calls, 12u * 5u);
  EXPECT_EQ(last.callsDone, last.calls);
  EXPECT_EQ(last.partnersDone, 12u);
  // Page workers go beyond the services' bound; no service goes beyond its own.
  EXPECT_GT(web.mostPagesInFlight(), 2u);
  EXPECT_LE(web.mostPagesInFlight(), 8u);
  for (const char* service : kServiceHosts) EXPECT_LE(web.mostInFlight(service), 2u) << service;
}

TEST(AuditRunTest, APartnersRobotsTxtIsFetchedBesideItsPage) {
  host::WebApplication application;
  // Each page answers only once its robots.txt is asked for: a robots.txt
  // fetched after its page would keep every page waiting 20 s.
  RunWeb web(6, 0ms, 0, PageHold::UntilRobots);
  const std::vector<SiteAudit> sites = runAudits(application, runOf({"a.run.test"}, 3, 2));
  ASSERT_EQ(sites.front().audit.partners.size(), 6u);
  EXPECT_EQ(web.pagesBesideRobots(), 6u);
  const auto seen = web.seen();
  for (const std::string& partner : web.partners_) {
    EXPECT_EQ(countOf(seen, partner, "/robots.txt"), 1u) << partner;
  }
  // Page tasks stay within their bound.
  EXPECT_LE(web.mostPagesInFlight(), 3u);
}

TEST(AuditRunTest, ARobotsTxtFetchedBesideAMissingPageIsCutShort) {
  host::WebApplication application;
  RunWeb web(2, 0ms, 0, PageHold::RobotsUntilHangUp);
  RunRequest run = runOf({"a.run.test"}, 2, 2);
  // Far beyond the 20 s that the web waits for the hang-up.
  run.settings.longestTimeout = 60s;
  std::vector<SiteAudit> sites;
  {
    const std::jthread audit([&] { sites = runAudits(application, run); });
    EXPECT_TRUE(web.robotsHungUp(2));
  }
  ASSERT_EQ(sites.size(), 1u);
  ASSERT_EQ(sites.front().audit.partners.size(), 2u);
  for (const PartnerResult& partner : sites.front().audit.partners) {
    EXPECT_EQ(partner.fetch.httpStatus, 404);
    EXPECT_TRUE(partner.robotsForbids.empty());
  }
}

TEST(AuditRunTest, ThePaceSpacesEachServicesQueriesAcrossAllTasks) {
  host::WebApplication application;
  RunWeb web(4, 0ms);
  RunRequest run = runOf({"a.run.test"}, 8, 8);
  run.settings.pace = 300ms;
  const auto started = Clock::now();
  const std::vector<SiteAudit> sites = runAudits(application, run);
  ASSERT_EQ(sites.front().audit.partners.size(), 4u);
  std::vector<Clock::time_point> google;
  for (const RunWeb::Seen& request : web.seen()) {
    if (request.host == kServiceHosts[1]) google.push_back(request.at);
  }
  ASSERT_GE(google.size(), 4u);
  std::sort(google.begin(), google.end());
  // The slots are 300 ms apart from the first, so the i-th query to reach
  // the server cannot come before i slots have passed. A loaded machine
  // only delays a query past its slot, so this bound holds under any load,
  // where the gap between two arrivals would not.
  for (std::size_t i = 1; i < google.size(); ++i) {
    EXPECT_GE(google[i] - started, static_cast<int>(i) * 300ms) << i;
  }
}

TEST(AuditRunTest, ASiteThatCannotBeReachedDoesNotStopTheOthers) {
  host::WebApplication application;
  RunWeb web(2, 0ms);
  const std::vector<SiteAudit> sites = runAudits(application, runOf({"down.run.test", "a.run.test"}, 4, 2));
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_TRUE(sites[0].audit.homePageFailure.has_value());
  EXPECT_TRUE(sites[0].audit.partners.empty());
  EXPECT_FALSE(sites[1].audit.homePageFailure.has_value());
  EXPECT_EQ(sites[1].audit.partners.size(), 2u);
}

TEST(AuditRunTest, MemoryBoundsTheFetchesInFlight) {
  EXPECT_EQ(fetchesWithin(2048, 16), 64u);
  EXPECT_EQ(fetchesWithin(100, 16), 3u);
  EXPECT_EQ(fetchesWithin(1, 16), 1u);
  EXPECT_EQ(fetchesWithin(1u << 20, 1), kMaxJobs);
}

}  // namespace
}  // namespace tevrak::audit
