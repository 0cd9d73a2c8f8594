/*
 * Lists a page's links in match order, passing over excluded hosts and hosts already taken. One
 * RegExp object serves each step, so the helpers and the loop set the pattern they need just
 * before searching. The link matches are gathered once, before the loop changes that pattern.
 */
#include "link_harvest_by_name.h"

#include <cstdint>
#include <string>

#include "automation/variant_coerce.h"
#include "harvest_patterns.h"
#include "harvest_result.h"
#include "regex/regexp_calls.h"
#include "regex/regexp_client.h"

namespace tevrak::links {

using regex::countOf;
using regex::execute;
using regex::itemOf;
using regex::RegExp;
using regex::removeMatches;
using regex::setPattern;
using regex::subMatch;
using regex::test;

using automation::Variant;

namespace {

Variant anchorText(const RegExp& regExp, Variant text) {
  setPattern(regExp, kTagPattern);
  if (test(regExp, text)) text = removeMatches(regExp, text);
  return text;
}

Variant hostOf(const RegExp& regExp, Variant& address) {
  setPattern(regExp, kHostPattern);
  if (!test(regExp, address)) return Variant(kMalformedHost);
  return subMatch(itemOf(execute(regExp, address), 0).asObject(), 0);
}

}  // namespace

Variant harvestLinksByName(std::string_view pageText, std::string_view domain) {
  const RegExp regExp = regex::createRegExp();
  automation::putProperty(regExp, "Global", Variant::int16(1));
  automation::putProperty(regExp, "MultiLine", Variant::int16(1));
  automation::putProperty(regExp, "IgnoreCase", Variant::int16(1));
  Variant html{std::string(pageText)};
  const std::string exclusion = exclusionPattern(std::string(domain));

  setPattern(regExp, kLinkPattern);
  // No match gives a count of -1, while a page whose links are all dropped gives 0 through take().
  if (!test(regExp, html)) return noLinksResult();

  HarvestResult result;
  std::string takenHosts;
  const RegExp matches = execute(regExp, html);
  const std::int64_t count = countOf(matches);
  for (std::int64_t i = 0; i < count; ++i) {
    const RegExp match = itemOf(matches, i).asObject();
    Variant address = subMatch(match, 1);
    Variant text = anchorText(regExp, subMatch(match, 2));
    Variant host = hostOf(regExp, address);
    setPattern(regExp, Variant(exclusion));
    const std::string hostText = automation::toText(host);
    if (test(regExp, host) || automation::containsText(takenHosts, hostText)) continue;
    result.accept(std::move(address), std::move(text));
    takenHosts += "," + hostText;
  }
  return result.take();
}

}  // namespace tevrak::links
