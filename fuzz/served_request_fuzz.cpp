// A whole request through `tevrak serve`'s routes: the input's bytes on a
// connection to a server in this process (the audit page and its API, the
// JSON API, the bundled script pages; no history; every fetch through a
// proxy that refuses at once, so nothing leaves the machine). What must
// hold: every answer the server gives has a well-formed head, with a status
// and header lines that no input can split (no header "X-Fuzz-Injected",
// which the seeds try to smuggle in through the target, the query, the
// token, a cookie or a header), and the server answers the next client.
#include <stdlib.h>
#include <sys/socket.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "automation/text_compare.h"
#include "fuzz_check.h"
#include "testing/raw_connection.h"
#include "web/audit_routes.h"
#include "web/web_server.h"

namespace {

using namespace std::chrono_literals;
using tevrak::fuzz::check;
namespace web = tevrak::web;

class Served {
 public:
  Served() {
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("https_proxy", "http://127.0.0.1:1", 1);
    ::setenv("no_proxy", "", 1);
    web::ServeOptions options;
    options.listen = {"127.0.0.1", 0};
    options.jobs = 4;
    options.pages = std::filesystem::path(TEVRAK_FUZZ_SOURCE_DIR) / "samplepages";
    options.ratePerMinute = 0;
    options.scriptTimeout = 5s;
    options.connections.headTime = 2s;
    server_.emplace(options);
    web::AuditRouteOptions audits;
    audits.pageFolder = std::filesystem::path(TEVRAK_FUZZ_SOURCE_DIR) / "webpage";
    audits.maxAudits = 2;
    routes_.emplace(*server_, audits);
    thread_ = std::jthread([this] { server_->run(); });
  }
  ~Served() { server_->stop(); }

  int port() const { return server_->port(); }

 private:
  std::optional<web::WebServer> server_;
  std::optional<web::AuditRoutes> routes_;
  std::jthread thread_;
};

bool isInjected(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos &&
         tevrak::automation::equalsIgnoringAsciiCase(line.substr(0, colon), "X-Fuzz-Injected");
}

// Each answer's head in turn, as far as their lengths tell where the next
// one starts.
void checkAnswers(std::string_view answers) {
  while (!answers.empty()) {
    const std::size_t headEnd = answers.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return;  // cut off as the connection closed
    const std::string_view head = answers.substr(0, headEnd);
    const int status = tevrak::testing::statusOf(head);
    check(status >= 100 && status <= 599, "an answer without a status line", head.substr(0, 40));
    std::size_t at = 0;
    while (at <= head.size()) {
      const std::size_t end = std::min(head.find("\r\n", at), head.size());
      const std::string_view line = head.substr(at, end - at);
      check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
            "a line break or NUL inside a header line", line);
      check(!isInjected(line), "a header that the request put in the answer", line);
      at = end + 2;
    }
    const std::string length = tevrak::testing::headerOf(head, "Content-Length");
    if (length.empty()) return;  // streamed or chunked: its end is the connection's
    answers.remove_prefix(std::min<std::size_t>(answers.size(), headEnd + 4 + std::stoull(length)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Served served;
  {
    tevrak::testing::RawConnection connection(served.port(), "127.0.0.1", 60s);
    connection.send(tevrak::fuzz::asText(data, size));
    connection.endSending();
    checkAnswers(connection.readToEnd());
  }
  tevrak::testing::RawConnection next(served.port(), "127.0.0.1", 60s);
  check(next.send("GET /healthz HTTP/1.1\r\nHost: localhost\r\n\r\n"), "the server took no next request");
  check(tevrak::testing::statusOf(next.readAnswer()) == 200, "the server did not answer the next client");
  return 0;
}
