/*
 * Builds the routes of a generated web in which home pages and partners link to each other. One
 * loop over the partners both fills the home page's text and adds the partners' routes, so the
 * home routes can follow only once that text is whole. Each route is made by one helper, which
 * gives it status 200 and the caller's delay.
 */
#include "bench_web.h"

#include <string>
#include <vector>

namespace tevrak::bench {

namespace {

using localweb::SampleRoute;

SampleRoute route(std::string host, std::string path, std::string body, std::chrono::milliseconds delay) {
  SampleRoute result;
  result.host = std::move(host);
  // A trailing * asks for a prefix match and is cut off: "/s?wd=*" is stored as "/s?wd=" with
  // isPrefix set, while "/" stays as it is.
  result.isPrefix = path.ends_with('*');
  result.path = result.isPrefix ? path.substr(0, path.size() - 1) : path;
  result.status = 200;
  result.delay = delay;
  result.contentType = "text/html; charset=utf-8";
  result.body = std::move(body);
  return result;
}

std::string partnerHost(int index) { return "partner" + std::to_string(index) + ".bench.example"; }

}  // namespace

std::string benchSite(int site) {
  return site <= 1 ? std::string(kBenchHome) : "site" + std::to_string(site) + ".bench-home.example";
}

localweb::SampleWebRoutes benchWeb(int partners, std::chrono::milliseconds delay, int sites,
                                   std::optional<std::uint16_t> linkPort) {
  const std::string port = linkPort ? ":" + std::to_string(*linkPort) : "";
  std::vector<SampleRoute> routes;
  std::string home = "<html><body><h2>友情链接</h2>\n";
  std::string linksBack = "<p>友情链接：";
  for (int site = 1; site <= sites; ++site) linksBack += "<a href=\"http://www." + benchSite(site) + "/\">首页</a> ";
  linksBack += "</p>";
  for (int i = 1; i <= partners; ++i) {
    home += "<a href=\"http://" + partnerHost(i) + port + "/\">伙伴" + std::to_string(i) + "</a>\n";
    routes.push_back(route(partnerHost(i), "/", linksBack, delay));
    // A robots.txt that keeps no crawler away, answered as slowly as a page,
    // as real sites answer it.
    SampleRoute robots = route(partnerHost(i), "/robots.txt", "User-agent: *\nDisallow:\n", delay);
    // route() marks every body as HTML, so the type is replaced here.
    robots.contentType = "text/plain; charset=utf-8";
    routes.push_back(std::move(robots));
  }
  for (int site = 1; site <= sites; ++site)
    routes.push_back(route(benchSite(site), "/", home + "</body></html>", delay));
  routes.push_back(route("baidu.bench.test", "/s?wd=*", "<p>抱歉，没有找到与此相关的网页。</p>", delay));
  routes.push_back(route("google.bench.test", "/search?q=*", "<p>找不到和您的查询相符的内容。</p>", delay));
  routes.push_back(route("prcode.bench.test", "/api/prcode.php?domain=*", "http://prcode.bench.test/pr0.html", delay));
  return localweb::SampleWebRoutes(std::move(routes));
}

}  // namespace tevrak::bench
