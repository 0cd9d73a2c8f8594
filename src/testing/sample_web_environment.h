// The environment of a test's process pointed at its local web, as
// localweb describes it: each test sets it before its first request and
// before other threads start, as with any change of the environment.
#pragma once

#include <string>

#include "localweb/process_environment.h"
#include "localweb/sample_web_server.h"

namespace tevrak::testing {

inline void useEnvironment(const localweb::EnvironmentChange& change) { localweb::setForThisProcess(change); }

inline void useHttpProxy(const std::string& origin) { useEnvironment(localweb::httpProxyEnvironment(origin)); }
inline void useCertificateAuthority(const std::string& pem) {
  useEnvironment(localweb::certificateAuthorityEnvironment(pem));
}
inline void useSampleWeb(const localweb::SampleWebServer& server) {
  useEnvironment(localweb::sampleWebEnvironment(server));
}
inline void useServiceHosts(const std::string& baidu, const std::string& google, const std::string& prCode) {
  useEnvironment(localweb::serviceHostsEnvironment(baidu, google, prCode));
}

}  // namespace tevrak::testing
