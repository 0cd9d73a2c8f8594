// The three host settings, as the metric methods use them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "metrics_test_fixture.h"

namespace tevrak::metrics {
namespace {

// GoogleTest builds a new fixture for each test, and the FakeServices in it sets all three host
// variables again. That is why these tests can change the environment without restoring it.
class ServiceHostsTest : public MetricsTest {};

TEST_F(ServiceHostsTest, EachServiceGoesToItsSetting) {
  services_.answer("baidu.search.test/s?wd=site:mysite.test/", FakeServices::utf8Page("找到相关网页1篇"));
  services_.answer("google.search.test:8080/search?q=site:mysite.test", FakeServices::utf8Page("约 <b>2</b> 条"));
  EXPECT_EQ(result("baidu", "mysite.test"), "1");
  EXPECT_EQ(result("guge", "mysite.test"), "2");
  // Read at every call: a changed setting applies to the next one.
  ::setenv("TEVRAK_BAIDU_HOST", "other.search.test", 1);
  // Only the new host has the count 3; a remembered setting would still lead to the first page and
  // give "1".
  services_.answer("other.search.test/s?wd=site:mysite.test/", FakeServices::utf8Page("找到相关网页3篇"));
  EXPECT_EQ(result("baidu", "mysite.test"), "3");
}

TEST_F(ServiceHostsTest, UnsetOrEmptySettingsGiveTheDefaults) {
  ::setenv("TEVRAK_PR_HOST", "", 1);
  ::setenv("TEVRAK_BAIDU_HOST", "", 1);
  ::unsetenv("TEVRAK_GOOGLE_HOST");
  // The default hosts are not contacted: http_proxy points at the local server, which receives
  // these requests and finds the answers by host name.
  services_.answer("pr.tevrak.com/api/prcode.php?domain=mysite.test", FakeServices::utf8Page("http://badge.test/"));
  services_.answer("www.baidu.com/s?wd=site:mysite.test/", FakeServices::utf8Page("找到相关网页1篇"));
  services_.answer("www.google.com.hk/search?q=site:mysite.test", FakeServices::utf8Page("约 <b>2</b> 条"));
  // A frame is enough to show that the default host answered, since an unknown key would be a 404
  // and give "E".
  EXPECT_NE(result("pr", "mysite.test"), "E");
  EXPECT_EQ(result("baidu", "mysite.test"), "1");
  EXPECT_EQ(result("guge", "mysite.test"), "2");
  EXPECT_EQ(services_.requests(), (std::vector<std::string>{"pr.tevrak.com/api/prcode.php?domain=mysite.test",
                                                            "www.baidu.com/s?wd=site:mysite.test/",
                                                            "www.google.com.hk/search?q=site:mysite.test"}));
}

}  // namespace
}  // namespace tevrak::metrics
