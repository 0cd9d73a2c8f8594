// bianma on 10 MB of GBK through the component, as a page calls it, beside
// iconv alone converting the same bytes into a buffer made ready before.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "automation/dispatch_client.h"
#include "bench_data.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"
#include "platform/iconv_descriptor.h"

namespace {

using namespace tevrak;
using automation::Variant;

// Reads the file on the first call and keeps it for the life of the process. main makes that call
// before any benchmark runs, so the disk read is never timed and a missing file is reported there.
const std::string& gbkPage() {
  static const std::string page =
      bench::readFile(bench::dataDirectory() / bench::portalFileName("10m", testing::PageCharset::Gbk));
  return page;
}

// The call goes through the dispatch interface with both arguments by
// reference, as PageRunner passes them, without copying the body per call.
void bianma(benchmark::State& state) {
  host::WebApplication application;
  host::PageRunner page(application, component::kProgId, host::Binding::Bound);
  Variant body(automation::ByteArray(gbkPage().begin(), gbkPage().end()));
  Variant charset("gbk");
  // The references point at body and charset, which therefore have to outlive the loop.
  std::array<Variant, 2> arguments{Variant::reference(body), Variant::reference(charset)};
  std::size_t textSize = 0;
  for (auto _ : state) {
    // The result is released at the end of each pass, so freeing the text is part of the measured
    // time.
    const Variant text =
        automation::invokeByName(page.object().get(), "bianma", automation::InvokeKind::Method, arguments);
    textSize = text.asString().size();
  }
  state.counters["text_bytes"] = static_cast<double>(textSize);
  // The rate counts GBK bytes read, not UTF-8 bytes written, in both benchmarks, which keeps the
  // two comparable.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gbkPage().size()));
}

void iconvAlone(benchmark::State& state) {
  platform::IconvDescriptor descriptor("UTF-8", "GBK");
  // A two-byte GBK character takes at most three bytes in UTF-8 and an ASCII byte stays one, so
  // twice the input is enough: 10 bytes of Chinese text become at most 15.
  std::string output(gbkPage().size() * 2 + 16, '\0');
  std::size_t textSize = 0;
  for (auto _ : state) {
    descriptor.reset();
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(gbkPage().data()), gbkPage().size());
    // convert moves this span past what it wrote, which is how textSize is found below; each pass
    // needs a fresh one over the whole buffer.
    std::span<char> room(output);
    if (descriptor.convert(input, room) != platform::IconvDescriptor::Stop::Complete) {
      state.SkipWithError("iconv stopped before the end");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    textSize = output.size() - room.size();
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["text_bytes"] = static_cast<double>(textSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gbkPage().size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    gbkPage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_bianma: %s (run bench_pages first)\n", error.what());
    return 1;
  }
  benchmark::RegisterBenchmark("bianma/gbk-10m", bianma)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("iconv/gbk-10m", iconvAlone)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
