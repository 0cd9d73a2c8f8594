// CountedWeb: a generated web served on 127.0.0.1 over plain http, which
// notes for each host the most requests it had in flight at once: how the
// scale-out bench sees that the search stand-ins were never asked more at
// once than the audit allows, however many workers ask. It serves routes
// as the sample web does, without the misbehaviours that the bench web
// does not use (earlier answers, drops, dates); a request counts as
// answered once its wait is over, before its bytes go, since a client
// that has read them may ask again at once.
#pragma once

#include <map>
#include <string>

#include "automation/mutex.h"
#include "localweb/local_web_server.h"
#include "localweb/sample_web_routes.h"

namespace tevrak::bench {

class CountedWeb {
 public:
  explicit CountedWeb(localweb::SampleWebRoutes routes);

  // "http://127.0.0.1:PORT", the value for http_proxy.
  std::string origin() const { return server_.origin(); }
  // The most requests to host in flight at once since the last reset.
  int mostInFlight(const std::string& host) const;
  void resetCounts();

 private:
  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer);

  const localweb::SampleWebRoutes routes_;
  mutable automation::Mutex mutex_;
  std::map<std::string, int, std::less<>> inFlight_ GUARDED_BY(mutex_);
  std::map<std::string, int, std::less<>> mostInFlight_ GUARDED_BY(mutex_);
  // Last, so it stops before what it reads goes.
  localweb::LocalWebServer server_;
};

}  // namespace tevrak::bench
