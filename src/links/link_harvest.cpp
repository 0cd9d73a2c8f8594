// getLinks: the outbound links of a site's home page, each host once, after
// dropping the site's own hosts and the exclusion list.
//
// The RegExp object is made and its flags set by name, as a page would, and
// is then called through its early-bound interface: a home page has
// thousands of anchors and five calls for each, and calls by name made an
// object and copied a text for each of those. internal/link_harvest_by_name
// keeps the same steps by name; the tests hold the two equal.
#include "links/link_harvest.h"
#include "links/links_methods.h"

#include <string>
#include <vector>

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "regex/regexp_client.h"

#include "early_regexp.h"
#include "harvest_patterns.h"
#include "harvest_result.h"
#include "page_text.h"
#include "taken_hosts.h"

namespace tevrak::links {

using automation::Variant;

namespace {

std::string anchorText(EarlyRegExp& regExp, std::string_view text) {
  regExp.setPattern(kTagPattern);
  if (regExp.test(text)) return regExp.removeMatches(text);
  return std::string(text);
}

// Test followed by Execute on the same subject is Execute alone: Test
// matches exactly when Execute finds a first match, and a search that fails
// with a limit fails alike in both.
std::string hostOf(EarlyRegExp& regExp, std::string_view address) {
  regExp.setPattern(kHostPattern);
  const std::vector<regex::Match> matches = regExp.execute(address);
  if (matches.empty()) return kMalformedHost;
  return std::string(subMatch(matches.front(), 0, address).value_or(""));
}

// The group of a link match as its entry holds it; Empty for a group that
// took no part (the address and the text always do).
Variant entryText(const regex::Match& match, std::size_t index, std::string_view page) {
  const auto text = subMatch(match, index, page);
  return text ? Variant(*text) : Variant();
}

// Steps 4 to 9 of getLinks, on an object whose flags are already set.
Variant harvestWith(const automation::Ref<automation::IDispatch>& object, std::string_view html,
                    const std::string& domain) {
  EarlyRegExp regExp(object);
  const std::string exclusion = exclusionPattern(domain);

  regExp.setPattern(kLinkPattern);
  // The spans point into html, which outlives them.
  const std::vector<regex::Match> matches = regExp.execute(html);
  if (matches.empty()) return noLinksResult();

  HarvestResult result;
  TakenHosts takenHosts;
  for (const regex::Match& match : matches) {
    const std::string_view address = subMatch(match, 1, html).value_or("");
    std::string text = anchorText(regExp, subMatch(match, 2, html).value_or(""));
    const std::string host = hostOf(regExp, address);
    regExp.setPattern(exclusion);
    if (regExp.test(host) || takenHosts.contains(host)) continue;
    Variant textValue = match.groups.at(2) ? Variant(std::move(text)) : Variant();
    result.accept(entryText(match, 1, html), std::move(textValue));
    takenHosts.add(host);
  }
  return result.take();
}

automation::Ref<automation::IDispatch> createLinkRegExp() {
  automation::Ref<automation::IDispatch> regExp = regex::createRegExp();
  automation::putProperty(regExp, "Global", Variant::int16(1));
  automation::putProperty(regExp, "MultiLine", Variant::int16(1));
  automation::putProperty(regExp, "IgnoreCase", Variant::int16(1));
  return regExp;
}

}  // namespace

Variant getLinks(component::_friendLink& self, Variant& dm) {
  const std::string domain = automation::toText(dm);
  Variant url("http://" + domain);
  // The object is made before the fetch, so a failure to make it costs no
  // request.
  const auto regExp = createLinkRegExp();
  const Variant html = fetchPageText(self, url);
  // The page's text is read where it stands; the fetcher gives a string.
  if (html.kind() == automation::VariantKind::String) return harvestWith(regExp, html.asString(), domain);
  return harvestWith(regExp, automation::toText(html), domain);
}

Variant harvestLinks(std::string_view pageText, std::string_view domain) {
  return harvestWith(createLinkRegExp(), pageText, std::string(domain));
}

}  // namespace tevrak::links
