// getLinks: the outbound links of a site's home page, each host once, after
// dropping the site's own hosts and the exclusion list.
//
// The RegExp object is made and its flags set by name, as a page would, and
// is then called through its early-bound interface: a home page has
// thousands of anchors and several calls for each, and each call by name
// made objects and copied texts. internal/link_harvest_by_name keeps the
// steps by name as written; link_harvest_equality_test holds the two equal.
#include "links/link_harvest.h"
#include "links/links_methods.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "regex/early_regexp.h"
#include "regex/regexp_client.h"
#include "regex/subject.h"

#include "harvest_patterns.h"
#include "harvest_result.h"
#include "link_matches.h"
#include "page_text.h"
#include "taken_hosts.h"

namespace tevrak::links {

using automation::Variant;
using regex::EarlyRegExp;
using regex::subMatch;

namespace {

// The text without its tags: text itself when it has none, else the text
// made in withoutTags.
std::string_view anchorText(EarlyRegExp& regExp, regex::Subject text, std::string& withoutTags) {
  regExp.setPattern(kTagPattern);
  if (!regExp.test(text)) return text.text();
  withoutTags = regExp.removeMatches(text);
  return withoutTags;
}

// Test followed by Execute on the same subject is Execute alone: Test
// matches exactly when Execute finds a first match, and a search that fails
// with a limit fails alike in both.
// The host is a part of the address, or the marker. matches is the harvest's
// one vector for these searches, so that they allocate nothing.
regex::Subject hostOf(EarlyRegExp& regExp, regex::Subject address, std::vector<regex::Match>& matches) {
  regExp.setPattern(kHostPattern);
  regExp.execute(address, matches);
  if (matches.empty()) return kMalformedHost;
  return subMatch(matches.front(), 0, address).value_or("");
}

// A group of a link match as an entry holds it: Empty for a group that took
// no part, as SubMatches gives it (the address and the text always do).
Variant entryText(const std::optional<regex::Subject>& group, std::string_view text) {
  return group ? Variant(text) : Variant();
}

// Steps 4 to 9 of getLinks, on an object whose flags are already set.
Variant harvestWith(const automation::Ref<automation::IDispatch>& object, std::string_view html,
                    const std::string& domain) {
  EarlyRegExp regExp(object);
  const std::string exclusion = exclusionPattern(domain);

  regExp.setPattern(kLinkPattern);
  // The page is checked once here; the addresses, texts and hosts, parts of
  // it cut at match boundaries, are then searched without a check of their
  // own.
  const regex::Subject page = regex::Subject::checked(html);
  // Execute alone, as in hostOf; the spans point into html, which outlives
  // them.
  LinkMatches linkMatches;
  std::vector<regex::Match>& matches = linkMatches.get();
  regExp.execute(page, matches);
  if (matches.empty()) return noLinksResult();

  HarvestResult result;
  TakenHosts takenHosts;
  std::string withoutTags;
  std::vector<regex::Match> hostMatches;
  for (const regex::Match& match : matches) {
    const auto address = subMatch(match, 1, page);
    const auto content = subMatch(match, 2, page);
    const std::string_view text = anchorText(regExp, content.value_or(""), withoutTags);
    const regex::Subject host = hostOf(regExp, address.value_or(""), hostMatches);
    regExp.setPattern(exclusion);
    if (regExp.test(host) || takenHosts.contains(host.text())) continue;
    result.accept(entryText(address, address.value_or("").text()), entryText(content, text));
    takenHosts.add(host.text());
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
  return automation::withText(html, [&](std::string_view text) { return harvestWith(regExp, text, domain); });
}

Variant harvestLinks(std::string_view pageText, std::string_view domain) {
  return harvestWith(createLinkRegExp(), pageText, std::string(domain));
}

}  // namespace tevrak::links
