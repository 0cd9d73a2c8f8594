// getLinks' harvest over pages already in memory (links::harvestLinks, the
// same code that getLinks runs after its fetch), the RegExp object alone on
// the link pattern, and the pages on which a careless engine turns slow.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <string>

#include "automation/dispatch_client.h"
#include "bench_data.h"
#include "links/link_harvest.h"
#include "regex/regexp_client.h"

namespace {

using namespace tevrak;
using automation::Variant;

constexpr const char* kLinkPattern = R"re(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)re";

// The pages outlive every benchmark that reads them; a deque keeps them in
// place as more are loaded.
std::deque<std::string>& pages() {
  static std::deque<std::string> loaded;
  return loaded;
}

const std::string& load(const std::string& fileName) {
  pages().push_back(bench::readFile(bench::dataDirectory() / fileName));
  return pages().back();
}

void harvest(benchmark::State& state, const std::string* page) {
  for (auto _ : state) benchmark::DoNotOptimize(links::harvestLinks(*page, testing::kPortalDomain));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
  state.SetItemsProcessed(state.iterations());
}

// The harvest and the count of links it accepted.
void harvestCounted(benchmark::State& state, const std::string* page) {
  std::int64_t count = 0;
  for (auto _ : state) count = links::harvestLinks(*page, testing::kPortalDomain).asArray().at(1).asInt64();
  state.counters["links"] = static_cast<double>(count);
}

// Execute of the RegExp object with the link pattern, as getLinks sets it,
// and the count of matches.
void linkPattern(benchmark::State& state, const std::string* page) {
  const auto regExp = regex::createRegExp();
  automation::putProperty(regExp, "Global", Variant::int16(1));
  automation::putProperty(regExp, "MultiLine", Variant::int16(1));
  automation::putProperty(regExp, "IgnoreCase", Variant::int16(1));
  automation::putProperty(regExp, "Pattern", Variant(kLinkPattern));
  const Variant subject(*page);
  std::int64_t matches = 0;
  for (auto _ : state) {
    const auto collection = automation::callMethod(regExp, "Execute", subject).asObject();
    matches = automation::getProperty(collection, "Count").asInt64();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
}

void registerAll() {
  for (const bench::PageSize& size : bench::kPortalSizes) {
    const std::string& page = load(bench::portalFileName(size.label, testing::PageCharset::Utf8));
    benchmark::RegisterBenchmark(("harvest/portal-" + std::string(size.label)).c_str(), harvest, &page)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    if (size.label == "1m") {
      benchmark::RegisterBenchmark("regexp/link-pattern/portal-1m", linkPattern, &page)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("harvest/distinct-hosts-150k", harvestCounted, &load(bench::kDistinctHostsFileName))
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  for (const std::string_view kind : {"nohref", "unclosed"}) {
    for (const bench::PageSize& size : bench::kPortalSizes) {
      const std::string& page = load(bench::worstCaseFileName(kind, size.label));
      benchmark::RegisterBenchmark(("worst/" + std::string(kind) + "-" + std::string(size.label)).c_str(), harvest,
                                   &page)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  const std::string& atEnd = load(bench::worstCaseFileName("linkatend", bench::kBodyCapSize.label));
  benchmark::RegisterBenchmark("worst/linkatend-64m", harvest, &atEnd)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    registerAll();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_link_harvest: %s (run bench_pages first)\n", error.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
