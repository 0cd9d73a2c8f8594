/*
 * Runs a web server for tests on its own thread: start first ends any earlier server, and client
 * may be called only after start, because it reads the server's port.
 */
#include "testing/served_web.h"

namespace tevrak::testing {

void ServedWeb::start(web::ServeOptions options, const std::function<void(web::WebServer&)>& beforeRun) {
  stop();
  options.listen = {"127.0.0.1", 0};
  server_.emplace(options);
  if (beforeRun) beforeRun(*server_);
  serving_ = std::jthread([this] { server_->run(); });
}

void ServedWeb::stop() {
  if (server_) server_->stop();
  // Assigning an empty jthread joins the old thread, so run() has returned before start replaces
  // the server.
  serving_ = {};
}

httplib::Client ServedWeb::client() const {
  httplib::Client client("127.0.0.1", server_->port());
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(60));
  return client;
}

}  // namespace tevrak::testing
