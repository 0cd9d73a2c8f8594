// bench_harvest_once [--warm] PAGE DM [CHARSET]: the harvest of one page
// file, as the JSON of the getLinks result, in a process of its own. A
// CHARSET other than utf-8 decodes the file with the component's bianma
// first, as getHTML does for such a page. --warm harvests once before the
// harvest that counts, so that a profiler run with
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredHarvest*'
// counts one harvest in a warm process: the registry read, the libraries
// loaded and the patterns compiled.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "bench_data.h"
#include "calljson/variant_json.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"
#include "links/link_harvest.h"

namespace {

using namespace tevrak;
using automation::Variant;

std::string decode(std::string bytes, const std::string& charset) {
  host::WebApplication application;
  host::PageRunner page(application, component::kProgId, host::Binding::Bound);
  host::CallOutcome outcome =
      page.call("bianma", {Variant(automation::ByteArray(bytes.begin(), bytes.end())), Variant(charset)});
  if (outcome.error) throw *outcome.error;
  return automation::toText(*outcome.value);
}

// Kept out of line so that a profiler can count this call alone.
[[gnu::noinline]] Variant measuredHarvest(const std::string& text, const char* domain) {
  return links::harvestLinks(text, domain);
}

}  // namespace

int main(int argc, char** argv) {
  const bool warm = argc > 1 && std::string_view(argv[1]) == "--warm";
  if (warm) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_harvest_once [--warm] PAGE DM [CHARSET]\n");
    return 2;
  }
  try {
    std::string text = bench::readFile(argv[1]);
    const std::string charset = argc > 3 ? argv[3] : "utf-8";
    if (charset != "utf-8") text = decode(std::move(text), charset);
    if (warm) links::harvestLinks(text, argv[2]);
    const Variant result = measuredHarvest(text, argv[2]);
    std::printf("%s\n", calljson::variantToJson(result).dump().c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_harvest_once: %s\n", error.what());
    return 1;
  }
}
