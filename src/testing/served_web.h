// ServedWeb: a web::WebServer of this process on a free port of 127.0.0.1,
// serving on a thread of its own, for the tests of tevrak serve's routes
// over real HTTP; and a client for it with bounded waits.
#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <thread>

#include "web/web_server.h"

namespace tevrak::testing {

class ServedWeb {
 public:
  ServedWeb() = default;
  ServedWeb(const ServedWeb&) = delete;
  ServedWeb& operator=(const ServedWeb&) = delete;
  ~ServedWeb() { stop(); }

  // Listens on 127.0.0.1 with a port from the kernel, whatever options
  // say; beforeRun adds routes to the server before it serves.
  void start(web::ServeOptions options, const std::function<void(web::WebServer&)>& beforeRun = {});
  // Stops the server and waits for its thread; start may follow.
  void stop();

  web::WebServer& server() { return *server_; }
  bool started() const noexcept { return server_.has_value(); }
  // 5 s to connect, 60 s to read.
  httplib::Client client() const;

 private:
  std::optional<web::WebServer> server_;
  std::jthread serving_;
};

}  // namespace tevrak::testing
