// The link harvest of getLinks (its own scanners for the link, tag and host
// patterns, its taken-hosts shortcuts, the RegExp object for a domain that
// is a pattern) against the same harvest step by step by name, on a domain
// and a page from the input (domain NUL page): equal results, or the same
// error.
#include <cstdlib>
#include <optional>
#include <string>

#include "automation/automation_error.h"
#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "link_harvest_by_name.h"
#include "links/link_harvest.h"
#include "variant_equality.h"

namespace {

using tevrak::automation::AutomationError;
using tevrak::automation::Variant;

struct Outcome {
  std::optional<Variant> value;
  std::string error;
};

template <typename Harvest>
Outcome outcomeOf(Harvest harvest) {
  try {
    return {harvest(), {}};
  } catch (const AutomationError& error) {
    return {std::nullopt, std::to_string(error.code()) + " " + error.description()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TEVRAK_REGISTRY", TEVRAK_FUZZ_REGISTRY, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = tevrak::fuzz::splitAtNul(tevrak::fuzz::asText(data, size), 2);
  // The harvest reads UTF-8 text, as getHTML hands it over.
  if (parts[0].size() > 64 || !tevrak::automation::isValidUtf8(parts[1])) return 0;
  const Outcome fast = outcomeOf([&] { return tevrak::links::harvestLinks(parts[1], parts[0]); });
  const Outcome plain = outcomeOf([&] { return tevrak::links::harvestLinksByName(parts[1], parts[0]); });
  tevrak::fuzz::check(fast.error == plain.error, "the harvests fail differently", fast.error + " | " + plain.error);
  if (fast.value) {
    tevrak::fuzz::check(tevrak::fuzz::sameVariant(*fast.value, *plain.value), "the harvests differ");
  }
  return 0;
}
