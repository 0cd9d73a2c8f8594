// Requests against a local server that scripts/bench starts: getHTML calls
// per second through the component beside a plain libcurl loop on one
// reused handle, and getLinks pages per second on a home page that the
// server hands out for any host, reached as an HTTP proxy.
//
// TEVRAK_BENCH_ORIGIN names the server ("http://127.0.0.1:PORT"); it serves
// the generated pages by file name and the 1 MB GBK portal page at "/".
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "bench_data.h"
#include "curl_loop.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"
#include "platform/http_exchange.h"

namespace {

using namespace tevrak;
using automation::Variant;

std::string origin() {
  const char* configured = std::getenv("TEVRAK_BENCH_ORIGIN");
  return configured != nullptr ? configured : "";
}

std::string pageUrl() { return origin() + "/" + bench::portalFileName("100k", testing::PageCharset::Utf8); }

// Called through the dispatch interface with the arguments by reference,
// as a page calls it.
Variant invoke(host::PageRunner& page, std::string_view method, std::span<Variant> references) {
  return automation::invokeByName(page.object().get(), method, automation::InvokeKind::Method, references);
}

void getHtml(benchmark::State& state) {
  host::WebApplication application;
  host::PageRunner page(application, component::kProgId, host::Binding::Bound);
  Variant url(pageUrl());
  Variant encode;
  std::array<Variant, 2> arguments{Variant::reference(url), Variant::reference(encode)};
  std::size_t textSize = 0;
  for (auto _ : state) {
    encode = Variant("gb2312");
    const Variant pair = invoke(page, "getHTML", arguments);
    const Variant& text = pair.asArray().at(0);
    textSize = text.kind() == automation::VariantKind::String ? text.asString().size() : 0;
    if (textSize < 100 * 1024) {
      state.SkipWithError(("getHTML gave no page: " + automation::toText(text)).c_str());
      break;
    }
  }
  state.counters["text_bytes"] = static_cast<double>(textSize);
  state.SetItemsProcessed(state.iterations());
}

// The exchange layer alone, under the page host's heap settings, without
// the request object and the fetcher.
void exchangeOnly(benchmark::State& state) {
  host::WebApplication application;
  platform::HttpRequest request{pageUrl(), {{"User-Agent", "bench"}}, {}};
  std::size_t bodySize = 0;
  for (auto _ : state) bodySize = platform::performGet(request).body.size();
  state.counters["body_bytes"] = static_cast<double>(bodySize);
  state.SetItemsProcessed(state.iterations());
}

void curlLoop(benchmark::State& state) {
  bench::CurlLoop loop(pageUrl());
  std::size_t bodySize = 0;
  for (auto _ : state) bodySize = loop.fetch().size();
  state.counters["body_bytes"] = static_cast<double>(bodySize);
  state.SetItemsProcessed(state.iterations());
}

// getLinks fetches "http://" + dm; the proxy setting sends that to the local
// server, which answers with the 1 MB GBK home page.
void getLinks(benchmark::State& state) {
  ::setenv("http_proxy", origin().c_str(), 1);
  host::WebApplication application;
  host::PageRunner page(application, component::kProgId, host::Binding::Bound);
  Variant dm{std::string(testing::kPortalDomain)};
  std::array<Variant, 1> arguments{Variant::reference(dm)};
  std::int64_t count = 0;
  for (auto _ : state) {
    const Variant result = invoke(page, "getLinks", arguments);
    count = result.asArray().at(1).asInt64();
  }
  ::unsetenv("http_proxy");
  state.counters["links"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (origin().empty()) {
    std::fprintf(stderr, "bench_http: set TEVRAK_BENCH_ORIGIN to the local server (scripts/bench does)\n");
    return 2;
  }
  ::unsetenv("http_proxy");
  benchmark::RegisterBenchmark("gethtml/portal-100k", getHtml)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("curl/portal-100k", curlLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("exchange/portal-100k", exchangeOnly)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("getlinks/portal-1m-gbk", getLinks)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
