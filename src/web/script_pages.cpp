/*
 * Turns an HTTP request into the engine's page request, runs the page on the calling thread's
 * engine and copies the outcome into the HTTP response. The services passed to each run are shared
 * between threads, while the engine is not. A failed run takes a separate way out, through the log
 * and the error page.
 */
#include "web/script_pages.h"

#include <memory>

#include "log_text.h"
#include "web/cookie_header.h"
#include "web/form_fields.h"
#include "web/script/script_engine.h"

namespace tevrak::web {

namespace {

// A page's source is the operator's own file; this bounds a mistake.
constexpr std::uintmax_t kLargestPage = 4 * 1024 * 1024;

// The reference belongs to the calling thread and must not be handed to another. If making the
// engine throws, the pointer stays null and the thread's next page tries again.
script::ScriptEngine& threadEngine() {
  thread_local std::unique_ptr<script::ScriptEngine> engine;
  if (!engine) engine = std::make_unique<script::ScriptEngine>();
  return *engine;
}

std::optional<std::string> cookieOf(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  const std::optional<std::string_view> value = cookieValue(header, name);
  if (!value) return std::nullopt;
  // The value is a view into the local header string, so it has to be copied before that string
  // goes away.
  return std::string(*value);
}

script::PageRequest pageRequest(const httplib::Request& request) {
  script::PageRequest page;
  page.method = request.method;
  page.path = request.path;
  // Taken from the raw target, so the query string keeps its escapes; "/a.page?x=%41" gives
  // "x=%41".
  std::size_t question = request.target.find('?');
  if (question != std::string::npos) page.queryString = request.target.substr(question + 1);
  page.query = parseFormFields(page.queryString);
  // A prefix test, so a charset parameter after the type is accepted. For other content types the
  // form stays empty.
  if (request.method == "POST" &&
      request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
    page.form = parseFormFields(request.body);
  for (const auto& [name, value] : request.headers) page.headers.emplace_back(name, value);
  page.remoteAddress = request.remote_addr;
  page.remotePort = request.remote_port;
  std::string host = request.get_header_value("Host");
  // Cuts off the port but not part of a bare IPv6 address: "localhost:8080" gives "localhost" and
  // "[::1]:8080" gives "[::1]". In "[::1]" a bracket follows the last colon, so the text is kept
  // whole.
  std::size_t colon = host.rfind(':');
  page.serverName = host.empty()                                                               ? request.local_addr
                    : colon != std::string::npos && host.find(']', colon) == std::string::npos ? host.substr(0, colon)
                                                                                               : host;
  page.serverPort = request.local_port;
  page.sessionId = cookieOf(request, kSessionCookie);
  return page;
}

}  // namespace

void ScriptPages::answer(const httplib::Request& request, httplib::Response& response,
                         const std::filesystem::path& file) const {
  script::PageSource source{folder_.nameOf(file), readWholeFile(file, kLargestPage)};
  // A UTF-8 byte order mark is three bytes and no part of the script.
  if (source.text.starts_with("\xEF\xBB\xBF")) source.text.erase(0, 3);
  script::PageOutcome outcome = threadEngine().run(source, pageRequest(request), services_);
  // Returns before the page's own headers, status and new session id are copied, so none of them
  // reach the client after a failure.
  if (outcome.failure) {
    logLine("serve: " + request.method + " " + request.path + ": " + failureLine(*outcome.failure));
    response.status = 500;
    response.set_content(errorPage(*outcome.failure, detail_), "text/html; charset=utf-8");
    return;
  }
  script::PageResponse& page = outcome.response;
  response.status = page.status;
  for (const auto& [name, value] : page.headers) response.set_header(name, value);
  // set_header adds a header rather than replacing one, so cookies the page set itself are sent
  // beside this one.
  if (page.newSessionId)
    response.set_header("Set-Cookie",
                        std::string(kSessionCookie) + "=" + *page.newSessionId + "; Path=/; HttpOnly; SameSite=Lax");
  response.set_content(std::move(page.body), page.contentTypeHeader());
}

}  // namespace tevrak::web
