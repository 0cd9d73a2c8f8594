// FakeServices: the Baidu search, Google search and PR-code services for the
// metric tests, answered by one local web server on 127.0.0.1 that the
// request object reaches as its HTTP proxy. The three host settings name
// made-up hosts; answers are keyed by host and path (the query included),
// and an unknown one is a 404.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "automation/mutex.h"
#include "localweb/local_web_server.h"

namespace tevrak::metrics {

inline constexpr const char* kBaiduHost = "baidu.search.test";
inline constexpr const char* kGoogleHost = "google.search.test:8080";
inline constexpr const char* kPrHost = "pr.service.test";

class FakeServices {
 public:
  // Decides the answer when the request arrives; called on a server thread.
  using Answer = std::function<localweb::Response(const localweb::ServedRequest&)>;

  FakeServices()
      : server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          answer(request, writer);
        }) {
    ::setenv("http_proxy", server_.origin().c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    ::setenv("TEVRAK_BAIDU_HOST", kBaiduHost, 1);
    ::setenv("TEVRAK_GOOGLE_HOST", kGoogleHost, 1);
    ::setenv("TEVRAK_PR_HOST", kPrHost, 1);
  }

  // Status 200 and a UTF-8 page, declared as such.
  static localweb::Response utf8Page(std::string html, int status = 200) {
    localweb::Response response;
    response.status = status;
    response.reason = status == 200 ? "OK" : "Other";
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = std::move(html);
    return response;
  }

  void answer(const std::string& hostAndPath, localweb::Response response) {
    answer(hostAndPath, [response](const localweb::ServedRequest&) { return response; });
  }
  void answer(const std::string& hostAndPath, Answer answer) {
    const automation::MutexLock lock(mutex_);
    answers_[hostAndPath] = std::move(answer);
  }
  // The connection is reset before any answer: a failed fetch.
  void refuse(const std::string& hostAndPath) {
    const automation::MutexLock lock(mutex_);
    refused_.push_back(hostAndPath);
  }

  // Every request so far, as host (with its port when the address had one)
  // and path.
  std::vector<std::string> requests() const {
    const automation::MutexLock lock(mutex_);
    return requests_;
  }

 private:
  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    std::string key = request.host;
    if (request.port) key += ":" + std::to_string(*request.port);
    key += request.path;
    Answer found;
    {
      const automation::MutexLock lock(mutex_);
      requests_.push_back(key);
      for (const std::string& refused : refused_) {
        if (refused == key) {
          writer.close(localweb::CloseStyle::Reset);
          return;
        }
      }
      if (const auto at = answers_.find(key); at != answers_.end()) found = at->second;
    }
    writer.send(found ? found(request) : utf8Page("no such page", 404));
  }

  mutable automation::Mutex mutex_;
  std::map<std::string, Answer> answers_ GUARDED_BY(mutex_);
  std::vector<std::string> refused_ GUARDED_BY(mutex_);
  std::vector<std::string> requests_ GUARDED_BY(mutex_);
  // Last, so the server stops before the answers it serves go away.
  localweb::LocalWebServer server_;
};

}  // namespace tevrak::metrics
