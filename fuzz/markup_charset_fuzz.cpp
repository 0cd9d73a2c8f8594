// The markup's charset declaration found as the fetcher finds it (the
// request object's search for the first "charset=" and its run, then the
// pattern over that part) against the pattern over the whole response text:
// the same group or none, for any body; the part found is valid UTF-8.
#include <optional>
#include <string>

#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "markup_charset.h"
#include "platform/response_text_decoding.h"
#include "platform/response_text_part.h"
#include "regex/compiled_pattern.h"

namespace {

namespace platform = tevrak::platform;
namespace regex = tevrak::regex;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<std::string> firstGroup(std::string_view text) {
  static const regex::CompiledPattern pattern =
      regex::CompiledPattern::compile(tevrak::fetch::kMarkupPattern, {.ignoreCase = true, .multiLine = true});
  const std::optional<regex::Match> match = pattern.firstMatch(text);
  if (!match) return std::nullopt;
  return std::string(match->groups.at(0).value().in(text));
}

// What the request object answers: the part decoded alone for a body read
// as UTF-8, else the part of its whole text.
std::optional<std::string> searchedPart(std::span<const std::uint8_t> body, const std::string& text) {
  using tevrak::fetch::kMarkupLead;
  using tevrak::fetch::kMarkupStops;
  if (platform::readsAsUtf8(body)) return platform::findLeadAndRunInUtf8Body(body, kMarkupLead, kMarkupStops);
  const auto found = platform::findLeadAndRun(bytesOf(text), kMarkupLead, kMarkupStops);
  if (!found) return std::nullopt;
  return text.substr(found->begin, found->end - found->begin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> body(data, size);
  const std::string text = platform::decodeResponseText(body, "text/html");
  const std::optional<std::string> part = searchedPart(body, text);
  if (part) tevrak::fuzz::check(tevrak::automation::isValidUtf8(*part), "the part is not valid UTF-8");
  const std::optional<std::string> whole = firstGroup(text);
  const std::optional<std::string> searched = firstGroup(part.value_or(std::string()));
  tevrak::fuzz::check(whole == searched, "the search finds another group than the whole text",
                      whole.value_or("(none)") + " | " + searched.value_or("(none)"));
  return 0;
}
