// The hosts of the three outside services, as settings read from the
// environment at every call (the component caches nothing). A setting that
// is unset or empty gives its default. The value is a host, optionally
// "host:port", and goes after "http://" as it stands.
//
//   TEVRAK_BAIDU_HOST   Baidu web search      default www.baidu.com
//   TEVRAK_GOOGLE_HOST  Google web search     default www.google.com.hk
//   TEVRAK_PR_HOST      the PR-code service   default pr.tevrak.com
#pragma once

#include <string>

namespace tevrak::metrics {

enum class Service { BaiduSearch, GoogleSearch, PrCode };

// "http://" followed by the service's host: the start of every request
// address sent to it.
std::string serviceOrigin(Service service);

}  // namespace tevrak::metrics
