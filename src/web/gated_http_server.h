// GatedHttpServer: the HTTP library's server with connections of our own
// keeping. The library still accepts, parses and routes; but a connection
// waits in a ConnectionGate until its request's head is whole, a worker
// answers that one request, and a kept-alive connection goes back to the
// gate for its next one. So the workers serve requests, never idle or slow
// connections; each client address may hold only so many connections; and a
// body declared over the payload limit is refused at once (413), unread.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "web/client_connections.h"
#include "web/connection_gate.h"
#include "web/connection_limits.h"
#include "web/connection_stream.h"
#include "web/held_connection.h"

namespace tevrak::web {

class GatedHttpServer final : public httplib::Server {
 public:
  // workers: requests answered at once.
  GatedHttpServer(unsigned workers, const ConnectionLimits& limits);
  ~GatedHttpServer() override;

  // The library's bind_to_any_port (port 0) or bind_to_port, then the
  // listen backlog of the limits. The port, or 0 when it cannot listen.
  int bindTo(const std::string& host, int port);

  std::size_t openConnections() const { return clients_.open(); }

 private:
  class Serving;

  // The library calls this, on its accepting thread, for each connection.
  bool process_and_close_socket(socket_t socket) override;
  void answerOne(std::unique_ptr<HeldConnection> connection, std::size_t headLength);

  const unsigned workers_;
  const ConnectionLimits limits_;
  ClientConnections clients_;
  // While the library listens: the gate and the workers.
  Serving* serving_ = nullptr;
};

}  // namespace tevrak::web
