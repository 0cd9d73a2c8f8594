// bench_peer_web: the bench web for the link checkers' case, served on
// 127.0.0.1 until its standard input closes. Its home page's links name its
// own port, so that a checker which resolves the bench's host names to
// 127.0.0.1 reaches every partner directly, while an audit reaches the same
// pages through it as its proxy. HEAD is answered as a checker expects: the
// head of the GET answer, after the same wait.
//
// It counts what it is asked, so that the bench can see that a client
// really fetched every partner page: GET http://127.0.0.1:PORT/counts
// answers the counts since the last such request, as JSON, and starts them
// again.
//   bench_peer_web [--partners N] [--delay MS]     prints its origin, one line
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "automation/mutex.h"
#include "bench_web.h"
#include "localweb/local_web_server.h"

namespace {

using namespace tevrak;

// What one client run asked of the web.
struct Tally {
  std::size_t home = 0, pages = 0, robots = 0, other = 0;
  std::map<std::string, std::size_t> methods;
  std::set<std::string> pagesFetched;  // the partner hosts whose page came with its body (GET)
  std::set<std::string> pagesAsked;    // those asked for their page at all (GET or HEAD)
  std::set<std::uint64_t> connections;
  // When each page and robots.txt request came, after the home page's
  // answer went: how soon a client asks, once it has the links.
  std::optional<std::chrono::steady_clock::time_point> homeAnswered;
  std::vector<double> askedAfterHomeMs;

  nlohmann::json json() const {
    return {{"home", home},
            {"pages", pages},
            {"robots", robots},
            {"other", other},
            {"methods", methods},
            {"distinctPagesFetched", pagesFetched.size()},
            {"distinctPagesAsked", pagesAsked.size()},
            {"connections", connections.size()},
            {"askedAfterHomeMs", spread()}};
  }

  // The first, the middle and the last, in milliseconds; empty when none came.
  nlohmann::json spread() const {
    if (askedAfterHomeMs.empty()) return nlohmann::json::array();
    std::vector<double> sorted = askedAfterHomeMs;
    std::sort(sorted.begin(), sorted.end());
    return {sorted.front(), sorted[sorted.size() / 2], sorted.back()};
  }
};

class PeerWeb {
 public:
  PeerWeb(int partners, std::chrono::milliseconds delay)
      : server_([this](const localweb::ServedRequest& request,
                       localweb::ResponseWriter& writer) { answer(request, writer); },
                manyConnections()) {
    // Before the origin is known to anyone, so before any request.
    routes_.emplace(bench::benchWeb(partners, delay, 1, server_.port()));
  }

  std::string origin() const { return server_.origin(); }

 private:
  // A checker may open a connection for each link at once, and an audit two
  // for each of its page workers.
  static localweb::ServerOptions manyConnections() {
    localweb::ServerOptions options;
    options.maxConnections = 1024;
    return options;
  }

  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    if (request.host == "127.0.0.1" && request.path == "/counts") {
      Tally done;
      {
        const automation::MutexLock lock(mutex_);
        std::swap(done, tally_);
      }
      writer.send({200, "OK", {{"Content-Type", "application/json"}}, done.json().dump() + "\n"});
      return;
    }
    const localweb::SampleRoute* route = routes_->find(request.host, request.path);
    count(request, route);
    if (!route || !route->status) {
      writer.send({404, "Not Found", {{"Content-Type", "text/plain"}}, "no such page in the bench web\n"});
      return;
    }
    if (!writer.pause(route->delay)) return;
    localweb::Response response;
    response.status = *route->status;
    if (route->contentType) response.headers.emplace_back("Content-Type", *route->contentType);
    response.body = route->body;
    if (request.method == "HEAD") {
      writer.sendHead(response);
    } else {
      writer.send(response);
    }
    if (request.host == bench::kBenchHome) {
      const automation::MutexLock lock(mutex_);
      tally_.homeAnswered = std::chrono::steady_clock::now();
    }
  }

  void count(const localweb::ServedRequest& request, const localweb::SampleRoute* route) {
    const bool partner = request.host.starts_with("partner");
    const automation::MutexLock lock(mutex_);
    ++tally_.methods[request.method];
    tally_.connections.insert(request.connectionId);
    if (!route) {
      ++tally_.other;
    } else if (request.host == bench::kBenchHome) {
      ++tally_.home;
    } else if (partner && request.path == "/") {
      ++tally_.pages;
      noteAsked();
      tally_.pagesAsked.insert(request.host);
      if (request.method == "GET") tally_.pagesFetched.insert(request.host);
    } else if (partner && request.path == "/robots.txt") {
      ++tally_.robots;
      noteAsked();
    } else {
      ++tally_.other;
    }
  }

  void noteAsked() REQUIRES(mutex_) {
    if (!tally_.homeAnswered) return;
    const std::chrono::duration<double, std::milli> after = std::chrono::steady_clock::now() - *tally_.homeAnswered;
    tally_.askedAfterHomeMs.push_back(after.count());
  }

  // Set once in the constructor, before any request can come; read only.
  std::optional<localweb::SampleWebRoutes> routes_;
  automation::Mutex mutex_;
  Tally tally_ GUARDED_BY(mutex_);
  // Last, so it stops before what it reads goes.
  localweb::LocalWebServer server_;
};

}  // namespace

int main(int argc, char** argv) {
  int partners = 100;
  int delayMilliseconds = 100;
  CLI::App app{"bench_peer_web: the bench web for the link checkers, counting what it is asked"};
  app.add_option("--partners", partners, "Partner links on the home page")
      ->check(CLI::Range(1, 50000))
      ->capture_default_str();
  app.add_option("--delay", delayMilliseconds, "Milliseconds before every answer")
      ->check(CLI::Range(0, 5000))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  try {
    const PeerWeb web(partners, std::chrono::milliseconds(delayMilliseconds));
    std::cout << web.origin() << std::endl;
    // Serves until the bench closes our standard input.
    std::cin.ignore(std::numeric_limits<std::streamsize>::max());
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_peer_web: " << error.what() << "\n";
    return 1;
  }
}
