/*
 * Answers requests from the sample routes and keeps, for each host, the number now waiting and the
 * highest that number has been. Requests are answered on several threads at once, so one mutex
 * guards both maps; it is released during the wait, or requests would queue behind each other and
 * no count could pass one.
 */
#include "counted_web.h"

#include <algorithm>

namespace tevrak::bench {

namespace {

// Every worker thread of four workers keeps a connection open, and each
// connection has a thread of the server's.
localweb::ServerOptions manyConnections() {
  localweb::ServerOptions options;
  options.maxConnections = 4096;
  return options;
}

}  // namespace

CountedWeb::CountedWeb(localweb::SampleWebRoutes routes)
    : routes_(std::move(routes)),
      server_(
          [this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) { answer(request, writer); },
          manyConnections()) {}

int CountedWeb::mostInFlight(const std::string& host) const {
  const automation::MutexLock lock(mutex_);
  const auto found = mostInFlight_.find(host);
  return found == mostInFlight_.end() ? 0 : found->second;
}

void CountedWeb::resetCounts() {
  const automation::MutexLock lock(mutex_);
  // Only the peaks go. Requests still waiting stay in inFlight_, so their later decrement remains
  // balanced.
  mostInFlight_.clear();
}

void CountedWeb::answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
  const localweb::SampleRoute* route = routes_.find(request.host, request.path);
  if (!route || !route->status) {
    writer.send({404, "Not Found", {{"Content-Type", "text/plain"}}, "no such page in the bench web\n"});
    return;
  }
  {
    const automation::MutexLock lock(mutex_);
    int& most = mostInFlight_[request.host];
    // With two requests waiting at a host, a third makes the count 3 and lifts a peak of 2 to 3.
    most = std::max(most, ++inFlight_[request.host]);
  }
  const bool waited = writer.pause(route->delay);
  {
    const automation::MutexLock lock(mutex_);
    // Runs even if the wait was cut short, so the count cannot leak.
    --inFlight_[request.host];
  }
  if (!waited) return;
  localweb::Response response;
  response.status = *route->status;
  if (route->contentType) response.headers.emplace_back("Content-Type", *route->contentType);
  response.body = route->body;
  writer.send(response);
}

}  // namespace tevrak::bench
