// The arguments of tevrak call and tevrak page, and the JSON of a Variant.
// An argument is a string (its text, or with a doubled "@" or ":" one
// fewer), Empty, a 16-bit integer, or a usage error; every string argument
// can be written back as an argument that gives it again. Any JSON document
// either has no Variant form or gives a Variant whose JSON reads back as the
// same Variant, and whose streamed JSON is the JSON value's dump; as a page
// document it is read or refused as a usage error, never with another
// exception.
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "automation/json_text.h"
#include "calljson/call_argument.h"
#include "calljson/page_request.h"
#include "calljson/variant_json.h"
#include "fuzz_check.h"
#include "variant_equality.h"

namespace {

using tevrak::automation::Variant;
using tevrak::automation::VariantKind;
using tevrak::fuzz::check;
using Json = nlohmann::json;

std::string argumentFor(const std::string& text) {
  return text.starts_with('@') || text.starts_with(':') ? text.substr(0, 1) + text : text;
}

void checkArgument(std::string_view text) {
  // "@PATH" reads a file: not for a fuzzer to choose.
  if (text.starts_with('@') && !text.starts_with("@@")) return;
  Variant value;
  try {
    value = tevrak::calljson::parseCallArgument(text);
  } catch (const std::invalid_argument&) {
    check(text.starts_with(':') && !text.starts_with("::"), "a usage error for a plain argument", text);
    return;
  }
  if (value.kind() == VariantKind::String) {
    const std::string& parsed = value.asString();
    check(parsed == text || (text.size() == parsed.size() + 1 && text.substr(1) == parsed), "a string changed", text);
    check(tevrak::fuzz::sameVariant(tevrak::calljson::parseCallArgument(argumentFor(parsed)), value),
          "a string does not come back from its argument form", text);
  } else {
    check(value.kind() == VariantKind::Empty ? text == ":empty" : text.starts_with(":int:"), "an odd form", text);
  }
}

void checkPage(const Json& json) {
  try {
    const tevrak::calljson::PageRequest page = tevrak::calljson::parsePageRequest(json);
    check(page.calls.size() == json["calls"].size(), "a page lost a call");
  } catch (const std::invalid_argument&) {
  }
}

void checkJson(std::string_view text) {
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) return;
  checkPage(json);
  Variant value;
  try {
    value = tevrak::calljson::variantFromJson(json);
  } catch (const std::invalid_argument&) {
    return;
  }
  const Json back = tevrak::calljson::variantToJson(value);
  check(tevrak::fuzz::sameVariant(tevrak::calljson::variantFromJson(back), value),
        "a Variant's JSON reads back otherwise");
  std::ostringstream streamed;
  tevrak::calljson::writeVariantJson(streamed, value);
  check(streamed.str() == tevrak::automation::jsonText(back), "the streamed JSON differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tevrak::fuzz::asText(data, size);
  checkArgument(input);
  checkJson(input);
  return 0;
}
