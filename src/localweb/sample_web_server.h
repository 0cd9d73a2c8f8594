// SampleWebServer: a sample web served on 127.0.0.1 by one local web
// server, which answers for every host name of its routes when a client
// makes it its HTTP proxy, over http and, through CONNECT tunnels, over
// https with a certificate that names every host of the routes and no
// other. A request that no route matches is answered 404.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/mutex.h"
#include "localweb/local_web_server.h"
#include "localweb/sample_web_routes.h"

namespace tevrak::localweb {

class SampleWebServer {
 public:
  // Listening when the constructor returns; throws AutomationError when
  // the socket cannot be set up. The destructor stops the server.
  explicit SampleWebServer(SampleWebRoutes routes);

  // "http://127.0.0.1:PORT", the value for http_proxy.
  std::string origin() const { return server_.origin(); }
  // The certificate authority of its https answers, in PEM: the value for
  // TEVRAK_CA_PEM.
  const std::string& authorityPem() const noexcept { return tls_->authorityPem(); }

 private:
  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) const;

  const SampleWebRoutes routes_;
  const std::shared_ptr<const TlsIdentity> tls_;
  // How many requests each route with earlier answers has had.
  mutable automation::Mutex countsMutex_;
  mutable std::map<const SampleRoute*, std::size_t> requestCounts_ GUARDED_BY(countsMutex_);
  // Last, so it stops before the routes it reads go away.
  localweb::LocalWebServer server_;
};

// One variable of the environment to set, or to remove (nullopt). What the
// functions below give is applied by the program, once, in its main path
// before any thread runs (the demo), or by a test: this library sets
// nothing itself.
struct EnvironmentVariable {
  std::string name;
  std::optional<std::string> value;
};
using EnvironmentChange = std::vector<EnvironmentVariable>;

// HTTP requests pointed at a proxy: http_proxy and https_proxy set and
// no_proxy removed, so that every host name reaches it.
EnvironmentChange httpProxyEnvironment(const std::string& origin);

// The request objects verifying https servers against a certificate
// authority given in PEM (TEVRAK_CA_PEM): for the demo and the tests, whose
// sample web answers https itself.
EnvironmentChange certificateAuthorityEnvironment(const std::string& pem);

// Both of the above for a sample web: its proxy and its authority.
EnvironmentChange sampleWebEnvironment(const SampleWebServer& server);

// The component's three outside services (TEVRAK_BAIDU_HOST,
// TEVRAK_GOOGLE_HOST, TEVRAK_PR_HOST) pointed at hosts that a sample web answers.
EnvironmentChange serviceHostsEnvironment(const std::string& baidu, const std::string& google,
                                          const std::string& prCode);

}  // namespace tevrak::localweb
