#include "localweb/sample_web_server.h"

#include <cstdlib>

namespace tevrak::localweb {

namespace {

std::string reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

SampleWebServer::SampleWebServer(SampleWebRoutes routes)
    : routes_(std::move(routes)),
      server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
        answer(request, writer);
      }) {}

void SampleWebServer::answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) const {
  const SampleRoute* route = routes_.find(request.host, request.path);
  if (!route) {
    writer.send({404, "Not Found", {{"Content-Type", "text/plain"}}, "no such page in the sample web\n"});
    return;
  }
  if (!route->status) {
    if (writer.pause(route->delay)) writer.close(localweb::CloseStyle::Reset);
    return;
  }
  localweb::Response response;
  response.status = *route->status;
  response.reason = reasonPhrase(*route->status);
  if (route->contentType) response.headers.emplace_back("Content-Type", *route->contentType);
  response.body = route->body;
  response.delay = route->delay;
  writer.send(response);
}

void useHttpProxy(const std::string& origin) {
  ::setenv("http_proxy", origin.c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
}

void useServiceHosts(const std::string& baidu, const std::string& google, const std::string& prCode) {
  ::setenv("TEVRAK_BAIDU_HOST", baidu.c_str(), 1);
  ::setenv("TEVRAK_GOOGLE_HOST", google.c_str(), 1);
  ::setenv("TEVRAK_PR_HOST", prCode.c_str(), 1);
}

}  // namespace tevrak::localweb
