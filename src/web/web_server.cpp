/*
 * Builds the HTTP server in the constructor, up to the bound port, and serves in run() until
 * stop() is called. Each request first passes guard(), then the API's routes, and last the
 * catch-all routes that lead to answer(), which chooses between the index, a script page and a
 * plain file. Error answers that still lack a body pass through describeError(). The lock guards
 * the run state, through which stop() waits for run() to finish.
 */
#include "web/web_server.h"

#include <chrono>

#include "automation/automation_error.h"
#include "log_text.h"
#include "web/api_error.h"
#include "web/api_routes.h"
#include "web/origin_guard.h"
#include "web/script/server_encoding.h"
#include "web/static_files.h"

namespace tevrak::web {

using automation::AutomationError;

namespace {

// A form or a query larger than this is not a friend-link page's.
constexpr std::size_t kLargestRequestBody = 1024 * 1024;
constexpr std::string_view kLinkImages = "/linkimg/";

std::string hostForUrl(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

ConnectionLimits connectionLimits(const ServeOptions& options) {
  ConnectionLimits limits = options.connections;
  if (options.connectionsPerClient) {
    limits.perClient = *options.connectionsPerClient;
  } else if (isLoopbackAddress(options.listen.host)) {
    limits.perClient = 0;
  }
  return limits;
}

host::RequestSettings pageRequestSettings(const ServeOptions& options) {
  host::RequestSettings settings;
  settings.publicAddressesOnly = keepsToPublicAddresses(options);
  return settings;
}

// The library's own answers to a request it could not take (a body over
// the limit, say) come without a body; the API's come in its JSON.
void describeError(const httplib::Request& request, httplib::Response& response) {
  // Answers that already have their text, such as those of refuse(), pass through unchanged. What
  // remains are answers with just a status.
  if (!response.body.empty()) return;
  const int status = response.status;
  if (!isApiPath(request.path)) {
    // Outside the API only 413 gets a text here; the 405 from answer() goes out with an empty
    // body.
    if (status == 413)
      response.set_content("The request body is larger than the limit of 1 MiB.\n", "text/plain; charset=utf-8");
    return;
  }
  const char* description = status == 413   ? "the request body is larger than the limit of 1 MiB"
                            : status == 404 ? "no such route"
                            : status == 405 ? "not a method of this route"
                                            : "the request could not be taken";
  answerApiError(
      response, status,
      status == 404 || status == 405 ? automation::code::kMemberNotFound : automation::code::kInvalidArgument,
      description);
}

// An answer in the API's JSON on its routes, in plain text elsewhere.
void refuse(const httplib::Request& request, httplib::Response& response, int status, const std::string& description) {
  if (isApiPath(request.path)) {
    answerApiError(response, status, automation::code::kAccessDenied, description);
    return;
  }
  response.status = status;
  std::string text = description;
  // The description must not be empty, as its first letter is changed in place. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  response.set_content(text + ".\n", "text/plain; charset=utf-8");
}

}  // namespace

// Everything that can keep the server from starting is checked here, so a constructed server
// already holds its port. pages_ keeps references to folder_ and services_, which must therefore
// live as long as it does. Visitors see the details of a failed page only when the server listens
// on loopback.
WebServer::WebServer(const ServeOptions& options)
    : options_(options),
      folder_(options.pages),
      application_(pageRequestSettings(options)),
      services_{application_, sessions_, options.scriptTimeout},
      onLoopback_(isLoopbackAddress(options.listen.host)),
      hosts_(options.listen.host, options.hostNames),
      token_(options.token),
      rateLimit_(options.ratePerMinute),
      pages_(folder_, services_, onLoopback_ ? ErrorDetail::Shown : ErrorDetail::Hidden),
      http_(options.jobs, connectionLimits(options)) {
  // Comes before the port is bound, so a server beyond loopback without a token never opens it.
  if (!onLoopback_ && options.token.empty()) {
    throw AutomationError::invalidArgument("listening on " + hostForUrl(options.listen.host) +
                                           ", beyond loopback, needs a token (--token TOKEN or TEVRAK_SERVE_TOKEN)");
  }
  http_.set_payload_max_length(kLargestRequestBody);
  // The library writes an answer's head and body apart; without this the
  // body of a small answer waits for the client's delayed ACK (40 ms).
  http_.set_tcp_nodelay(true);
  // A handler that throws (an unreadable page, a heap that cannot be made)
  // answers without the library's own header, which would carry the text.
  http_.set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        // Rethrowing is the way to get at the message behind an exception_ptr. The message goes to
        // the log, while the client gets the same fixed text for every error, on API routes too.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& thrown) {
          logLine("serve: " + request.method + " " + request.path + ": " + thrown.what());
        } catch (...) {
          logLine("serve: " + request.method + " " + request.path + ": an unknown error");
        }
        response.status = 500;
        response.set_content("Internal Server Error\n", "text/plain; charset=utf-8");
      });
  http_.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) { return guard(request, response); });
  http_.set_error_handler(
      [](const httplib::Request& request, httplib::Response& response) { describeError(request, response); });
  // The library takes the first route that matches, so these must be added before the catch-all
  // page routes, which run() adds.
  addApiRoutes(http_, application_);
  const std::string& host = options.listen.host;
  // Binding here rather than in run() makes the real port known at once, also when port 0 asked
  // for any free one. A result of 0 means that binding failed.
  port_ = http_.bindTo(host, options.listen.port);
  if (port_ == 0)
    throw AutomationError::failure("cannot listen on " + hostForUrl(host) + ":" + std::to_string(options.listen.port));
}

// stop() waits for run() to return, so the members are not destroyed under a loop still running on
// another thread.
WebServer::~WebServer() { stop(); }

std::string WebServer::origin() const {
  return "http://" + hostForUrl(options_.listen.host) + ":" + std::to_string(port_);
}

void WebServer::run() {
  {
    automation::MutexLock guard(mutex_);
    // A server runs once: a second call returns at once, and so does a first call after stop().
    if (stopping_ || state_ != State::Idle) return;
    state_ = State::Running;
  }
  // Last, so that the routes added to http() before come first.
  addPageRoutes();
  http_.listen_after_bind();
  automation::MutexLock guard(mutex_);
  // Set under the lock and then announced, so a waiting stop() wakes without sitting out its 20
  // ms.
  state_ = State::Finished;
  stateChanged_.notify_all();
}

// On a server that is not running this only sets the flags, which keep a later run() from
// starting. It must not be called from a request handler: it waits for run() to return, and run()
// waits for its handlers.
void WebServer::stop() {
  stopRequested_ = true;
  automation::MutexLock lock(mutex_);
  stopping_ = true;
  // The library ignores a stop that comes before its loop has started, so
  // ask again until run() has returned.
  while (state_ == State::Running) {
    http_.stop();
    // The wait releases the lock, which run() needs in order to record that it has finished.
    lock.waitFor(stateChanged_, std::chrono::milliseconds(20));
  }
}

httplib::Server::HandlerResponse WebServer::guard(const httplib::Request& request, httplib::Response& response) {
  // The checks run in a fixed order, and the first refusal ends the request. A request under a
  // foreign host name is turned away before it reaches the rate limit.
  if (!hosts_.admits(request.get_header_value("Host"), request.local_addr)) {
    refuse(request, response, 421,
           "this server answers only to its own names (localhost, its addresses and those given with --host); "
           "to be reached as another name, start it with --host NAME");
    return httplib::Server::HandlerResponse::Handled;
  }
  if (auto wait = rateLimit_.admit(request.remote_addr, RateLimit::Clock::now())) {
    // Clients read a plain number in Retry-After as seconds.
    response.set_header("Retry-After", std::to_string(wait->count()));
    if (isApiPath(request.path)) {
      answerApiError(response, 429, automation::code::kAccessDenied,
                     "too many requests from this address; wait and retry");
    } else {
      response.status = 429;
      response.set_content("Too Many Requests\n", "text/plain; charset=utf-8");
    }
    return httplib::Server::HandlerResponse::Handled;
  }
  // Comes after the rate limit, so attempts with a wrong token are held to it as well. Nothing is
  // added to the response here, so admit() has to fill it in when it refuses.
  if (!token_.admit(request, response)) return httplib::Server::HandlerResponse::Handled;
  if (refusedAcrossSites(request)) {
    refuse(request, response, 403, "a page of another site may not start work on this server");
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

void WebServer::addPageRoutes() {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); };
  // The library also sends HEAD requests to the GET handlers, which is why answer() has to allow
  // for that method.
  http_.Get(".*", handler);
  http_.Post(".*", handler);
}

void WebServer::answer(const httplib::Request& request, httplib::Response& response) {
  if (isApiPath(request.path)) {
    // The status is enough: the error handler adds the JSON body afterwards.
    response.status = 404;  // not a route of the API
    return;
  }
  if (request.path == "/" || request.path == "/pages/") {
    answerIndex(response);
    return;
  }
  std::optional<std::filesystem::path> file = folder_.find(request.path);
  // Script pages are handled before the method check below, because they also take POST; plain
  // files do not.
  if (file && file->extension() == ".page") {
    pages_.answer(request, response, *file);
    return;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response.status = 405;
    return;
  }
  if (!file && request.path.starts_with(kLinkImages) && !options_.linkImages.empty()) {
    std::string_view name = std::string_view(request.path).substr(kLinkImages.size());
    // Only these two exact names are joined to the folder, so "/linkimg/other.gif" ends as a 404.
    // A file of the pages folder under the same path has already been found and takes precedence.
    if (name == "y.gif" || name == "n.gif") file = options_.linkImages / std::string(name);
  }
  if (!file) {
    response.status = 404;
    response.set_content("Not Found\n", "text/plain; charset=utf-8");
    return;
  }
  sendFile(response, *file);
}

void WebServer::answerIndex(httplib::Response& response) const {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>tevrak serve</title></head>"
      "<body style=\"font-family:sans-serif\">\n<h1>Script pages</h1>\n<ul>\n";
  // The list is built anew for each request. The name is escaped as visible text and, separately,
  // percent-encoded for the link.
  for (const std::string& name : folder_.pageNames()) {
    std::string encoded = script::htmlEncode(name);
    page += "<li><a href=\"/" + script::htmlEncode(script::urlEncode(name)) + "\">" + encoded + "</a></li>\n";
  }
  page += "</ul>\n</body></html>\n";
  response.set_content(page, "text/html; charset=utf-8");
}

}  // namespace tevrak::web
