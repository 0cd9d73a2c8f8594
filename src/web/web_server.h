// WebServer: `tevrak serve`'s HTTP server, on cpp-httplib with a pool of
// worker threads. It serves the script pages of its page folder (and the
// files beside them, and the link images at /linkimg/), sharing one web
// application among all of them; their index is at /pages/, and at / when
// no route added before takes it. Routes added to http() before run() (an
// API, say) come before the pages, which take every other path.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <string>

#include "automation/mutex.h"
#include "host/web_application.h"
#include "web/access_token.h"
#include "web/page_folder.h"
#include "web/rate_limit.h"
#include "web/script/page_services.h"
#include "web/script/session_store.h"
#include "web/script_pages.h"
#include "web/serve_options.h"

namespace tevrak::web {

class WebServer {
 public:
  // Listening (connections queue) when the constructor returns. Throws
  // AutomationError when the page folder is missing or the address cannot
  // be bound.
  explicit WebServer(const ServeOptions& options);
  // Stops the server if it runs.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int port() const noexcept { return port_; }
  // "http://HOST:PORT"
  std::string origin() const;
  bool onLoopback() const noexcept { return onLoopback_; }

  httplib::Server& http() noexcept { return http_; }
  host::WebApplication& application() noexcept { return application_; }

  // Answers requests until stop(); returns once the requests in hand are
  // answered. Returns at once when stop() came first.
  void run();
  // From any thread, at any time, as often as wanted.
  void stop();
  // Whether stop() was called: long answers (an audit) end early then.
  bool stopRequested() const noexcept { return stopRequested_.load(); }

 private:
  void addPageRoutes();
  void answer(const httplib::Request& request, httplib::Response& response);
  void answerIndex(httplib::Response& response) const;
  // Before any route: the rate limit, then the token.
  httplib::Server::HandlerResponse guard(const httplib::Request& request, httplib::Response& response);

  enum class State { Idle, Running, Finished };

  const ServeOptions options_;
  const PageFolder folder_;
  host::WebApplication application_;
  script::SessionStore sessions_;
  script::PageServices services_;
  bool onLoopback_;
  AccessToken token_;
  RateLimit rateLimit_;
  ScriptPages pages_;
  httplib::Server http_;
  int port_ = 0;

  automation::Mutex mutex_;
  std::condition_variable stateChanged_;
  State state_ GUARDED_BY(mutex_) = State::Idle;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace tevrak::web
