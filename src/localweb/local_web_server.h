// LocalWebServer: an HTTP/1.1 server on 127.0.0.1 that answers every request
// through one handler. It accepts both origin-form ("GET /a") and
// absolute-form ("GET http://host/a") request lines, so one server can stand
// in for any number of web sites when a client uses it as its HTTP proxy;
// with a TLS identity, for https sites too (CONNECT tunnels).
//
// Each connection gets its own thread and serves requests one after another
// until either side closes it. Connections beyond the limit are answered
// 503 and closed. The destructor stops every thread, including handlers that
// are stalling or trickling, and returns once they have all ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "localweb/response_writer.h"
#include "localweb/served_request.h"
#include "localweb/tls_identity.h"

namespace tevrak::localweb {

// Called on the connection's thread, so concurrently for different
// connections. An exception from it becomes a 500 answer (if nothing was
// written yet) and closes the connection.
using RequestHandler = std::function<void(const ServedRequest&, ResponseWriter&)>;

struct ServerOptions {
  std::size_t maxConnections = 256;
  // Answers CONNECT by speaking TLS with this identity on the tunnel, then
  // serving its requests through the same handler (ServedRequest::secure).
  // Without it, CONNECT is refused.
  std::shared_ptr<const TlsIdentity> tls;
};

class LocalWebServer {
 public:
  // Listening on a free port when the constructor returns. Throws
  // AutomationError when the socket cannot be set up.
  explicit LocalWebServer(RequestHandler handler, ServerOptions options = {});
  ~LocalWebServer();
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;

  std::uint16_t port() const noexcept;
  // "http://127.0.0.1:PORT", for direct requests and for http_proxy.
  std::string origin() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tevrak::localweb
