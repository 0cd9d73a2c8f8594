#include "metrics/service_hosts.h"

#include <cstdlib>

namespace tevrak::metrics {

namespace {

struct ServiceSetting {
  const char* variable;
  const char* defaultHost;
};

ServiceSetting settingOf(Service service) {
  switch (service) {
    case Service::BaiduSearch:
      return {"TEVRAK_BAIDU_HOST", "www.baidu.com"};
    // The Hong Kong domain: the one that answers in Chinese and that users
    // in China reach.
    case Service::GoogleSearch:
      return {"TEVRAK_GOOGLE_HOST", "www.google.com.hk"};
    case Service::PrCode:
      break;
  }
  return {"TEVRAK_PR_HOST", "pr.tevrak.com"};
}

}  // namespace

std::string serviceOrigin(Service service) {
  const ServiceSetting setting = settingOf(service);
  const char* value = std::getenv(setting.variable);
  return std::string("http://") + (value && *value ? value : setting.defaultHost);
}

}  // namespace tevrak::metrics
