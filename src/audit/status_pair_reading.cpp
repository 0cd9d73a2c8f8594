/*
 * Sorts an answer of getHTML2 from the outside in: first Empty, then anything that is not a pair,
 * then the flag, then the text. Text that readNon200 cannot read as a status falls through to
 * RequestFailed and is kept whole as the failure. The element accessors in readStatusPair rely on
 * isStatusPair having checked the kinds first.
 */
#include "audit/status_pair_reading.h"

#include <charconv>
#include <string_view>

#include "automation/variant_coerce.h"

namespace tevrak::audit {

using automation::Variant;
using automation::VariantKind;

namespace {

constexpr std::string_view kStatusPrefix = "HTTPstatus:";
constexpr std::string_view kStatusSeparator = "<br/><br/>";

PageFetch failedFetch(FetchOutcome outcome, std::string description) {
  PageFetch fetch;
  fetch.outcome = outcome;
  fetch.failure = std::move(description);
  return fetch;
}

// "HTTPstatus:404<br/><br/>page" gives 404 and "page".
std::optional<PageFetch> readNon200(std::string_view text) {
  if (!text.starts_with(kStatusPrefix)) return std::nullopt;
  text.remove_prefix(kStatusPrefix.size());
  int status = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  // No digits, as in "HTTPstatus:abc", or a number beyond int: the text is then taken as a
  // description.
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.starts_with(kStatusSeparator)) return std::nullopt;
  text.remove_prefix(kStatusSeparator.size());
  PageFetch fetch;
  fetch.httpStatus = status;
  fetch.pageText = std::string(text);
  return fetch;
}

bool isStatusPair(const Variant& value) {
  if (value.kind() != VariantKind::Array) return false;
  const automation::VariantArray& array = value.asArray();
  // The order matters: each test makes the next one valid, and at() is reached only with two
  // elements.
  return array.hasBounds() && array.size() == 2 && array.at(0).isNumeric() && array.at(1).kind() == VariantKind::String;
}

}  // namespace

PageFetch readStatusPair(const Variant& pair) {
  if (pair.isEmpty())
    return failedFetch(FetchOutcome::Undecodable, "the answer had a status other than 200 and could not be decoded");
  if (!isStatusPair(pair))
    return failedFetch(FetchOutcome::Undecodable, "getHTML2 answered with a value that is not a status pair");
  const std::string& text = pair.asArray().at(1).asString();
  // Compared as a double: any number is a flag here, 1e300 too, which no
  // integer holds.
  if (pair.asArray().at(0).asDouble() == 0) {
    // outcome is left alone here and in readNon200, since a new PageFetch already has
    // FetchOutcome::Page.
    PageFetch fetch;
    fetch.httpStatus = 200;
    fetch.pageText = text;
    return fetch;
  }
  if (auto fetch = readNon200(text)) return std::move(*fetch);
  return failedFetch(FetchOutcome::RequestFailed, text);
}

}  // namespace tevrak::audit
