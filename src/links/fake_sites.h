// FakeSites: partner sites for the link tests, all served by one local web
// server on 127.0.0.1 that the request object reaches as its HTTP proxy, so
// any host name can stand for a site. Pages are keyed by host and path (the
// query included); an unknown page answers 404.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "automation/mutex.h"
#include "localweb/local_web_server.h"

namespace tevrak::links {

class FakeSites {
 public:
  FakeSites()
      : server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          answer(request, writer);
        }) {
    ::setenv("http_proxy", server_.origin().c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
  }

  // A page of UTF-8 markup, declared as such in its content type.
  void page(const std::string& host, const std::string& path, std::string html) {
    localweb::Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = std::move(html);
    page(host, path, std::move(response));
  }

  void page(const std::string& host, const std::string& path, localweb::Response response) {
    const automation::MutexLock lock(mutex_);
    pages_[host + path] = std::move(response);
  }

  // A page whose connection is reset before any answer: a failed fetch.
  void brokenPage(const std::string& host, const std::string& path) {
    const automation::MutexLock lock(mutex_);
    broken_.push_back(host + path);
  }

  // Every request so far, as host and path.
  std::vector<std::string> requests() const {
    const automation::MutexLock lock(mutex_);
    return requests_;
  }

 private:
  void answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
    localweb::Response response{404, "Not Found", {{"Content-Type", "text/html; charset=utf-8"}}, "no such page"};
    {
      const automation::MutexLock lock(mutex_);
      const std::string key = request.host + request.path;
      requests_.push_back(key);
      for (const std::string& broken : broken_) {
        if (broken == key) {
          writer.close(localweb::CloseStyle::Reset);
          return;
        }
      }
      if (const auto found = pages_.find(key); found != pages_.end()) response = found->second;
    }
    writer.send(response);
  }

  mutable automation::Mutex mutex_;
  std::map<std::string, localweb::Response> pages_ GUARDED_BY(mutex_);
  std::vector<std::string> broken_ GUARDED_BY(mutex_);
  std::vector<std::string> requests_ GUARDED_BY(mutex_);
  // Last, so the server stops before the pages it serves go away.
  localweb::LocalWebServer server_;
};

}  // namespace tevrak::links
