#include "localweb/sample_web_server.h"

#include <cstdlib>
#include <ctime>
#include <set>
#include <string_view>

namespace tevrak::localweb {

namespace {

std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// "{{days-ago N}}" as the date N days before today, in Baidu's form.
std::string withDates(std::string body) {
  constexpr std::string_view kOpen = "{{days-ago ";
  for (std::size_t at = body.find(kOpen); at != std::string::npos; at = body.find(kOpen, at)) {
    const std::size_t end = body.find("}}", at);
    // A mark without its closing braces stays in the body as it is.
    if (end == std::string::npos) break;
    // atoi stops at the braces, so "{{days-ago 7}}" gives 7; a mark without a number gives 0,
    // which is today.
    const int days = std::atoi(body.c_str() + at + kOpen.size());
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    ::localtime_r(&when, &local);
    // tm_year counts from 1900 and tm_mon from 0. Month and day get no leading zero, as in
    // 2024-3-5.
    const std::string date = std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
                             std::to_string(local.tm_mday);
    body.replace(at, end + 2 - at, date);
    // Going on behind the inserted date lets one body hold several marks.
    at += date.size();
  }
  return body;
}

std::vector<std::string> hostsOf(const SampleWebRoutes& routes) {
  std::set<std::string> hosts;
  for (const SampleRoute& route : routes.routes()) hosts.insert(route.host);
  return {hosts.begin(), hosts.end()};
}

ServerOptions withTls(std::shared_ptr<const TlsIdentity> tls) {
  ServerOptions options;
  options.tls = std::move(tls);
  return options;
}

}  // namespace

SampleWebServer::SampleWebServer(SampleWebRoutes routes)
    : routes_(std::move(routes)),
      tls_(std::make_shared<const TlsIdentity>(hostsOf(routes_))),
      server_(
          [this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) { answer(request, writer); },
          withTls(tls_)) {}

void SampleWebServer::answer(const localweb::ServedRequest& request, localweb::ResponseWriter& writer) const {
  const SampleRoute* route = routes_.find(request.host, request.path);
  if (!route) {
    writer.send({404, "Not Found", {{"Content-Type", "text/plain"}}, "no such page in the sample web\n"});
    return;
  }
  std::optional<int> status = route->status;
  if (!route->earlier.empty()) {
    const automation::MutexLock lock(countsMutex_);
    const std::size_t count = requestCounts_[route]++;
    if (count < route->earlier.size()) status = route->earlier[count];
  }
  if (!status) {
    if (writer.pause(route->delay)) writer.close(localweb::CloseStyle::Reset);
    return;
  }
  localweb::Response response;
  response.status = *status;
  response.reason = reasonPhrase(*status);
  if (route->contentType) response.headers.emplace_back("Content-Type", *route->contentType);
  if (route->gzipped) response.headers.emplace_back("Content-Encoding", "gzip");
  response.body = route->body.find("{{days-ago ") == std::string::npos ? route->body : withDates(route->body);
  response.delay = route->delay;
  writer.send(response);
}

EnvironmentChange httpProxyEnvironment(const std::string& origin) {
  // https addresses too, so that none of them is looked up or reached
  // beyond this machine.
  return {{"http_proxy", origin}, {"https_proxy", origin}, {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}};
}

EnvironmentChange certificateAuthorityEnvironment(const std::string& pem) { return {{"TEVRAK_CA_PEM", pem}}; }

EnvironmentChange sampleWebEnvironment(const SampleWebServer& server) {
  EnvironmentChange change = httpProxyEnvironment(server.origin());
  for (EnvironmentVariable& variable : certificateAuthorityEnvironment(server.authorityPem())) {
    change.push_back(std::move(variable));
  }
  return change;
}

EnvironmentChange serviceHostsEnvironment(const std::string& baidu, const std::string& google,
                                          const std::string& prCode) {
  return {{"TEVRAK_BAIDU_HOST", baidu}, {"TEVRAK_GOOGLE_HOST", google}, {"TEVRAK_PR_HOST", prCode}};
}

}  // namespace tevrak::localweb
