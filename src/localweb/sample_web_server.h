// SampleWebServer: a sample web served on 127.0.0.1 by one local web
// server, which answers for every host name of its routes when a client
// makes it its HTTP proxy, over http and, through CONNECT tunnels, over
// https with a certificate that names every host of the routes and no
// other. A request that no route matches is answered 404.
#pragma once

#include <cstdint>
#include <map>
#include <string>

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

// Points this process's HTTP requests at a proxy: sets http_proxy and
// https_proxy and removes no_proxy, so that every host name reaches it. Call it before any
// request and before other threads start, as with any change of the
// environment.
void useHttpProxy(const std::string& origin);

// Points the component's three outside services (TEVRAK_BAIDU_HOST,
// TEVRAK_GOOGLE_HOST, TEVRAK_PR_HOST) at hosts that a sample web answers,
// for this process, under the same rule as useHttpProxy.
// Makes this process's request objects verify https servers against a
// certificate authority given in PEM (TEVRAK_CA_PEM), under the same rule as
// useHttpProxy: for the demo and the tests, whose sample web answers https
// itself.
void useCertificateAuthority(const std::string& pem);

// Both of the above for a sample web: its proxy and its authority.
void useSampleWeb(const SampleWebServer& server);

void useServiceHosts(const std::string& baidu, const std::string& google, const std::string& prCode);

}  // namespace tevrak::localweb
