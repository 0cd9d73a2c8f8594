// getLinks: the outbound links of a site's home page, each host once, after
// dropping the site's own hosts and the exclusion list.
//
// The RegExp object is made and its flags set by name, as a page would. The
// link, tag and host patterns are fixed, and their matches are found by
// scanners of their own (anchor_scanner, tag_removal, address_host): a home
// page has thousands of anchors, and the engine spent most of its time on
// the lazy parts of the link pattern and on switching patterns for each
// anchor. The exclusion pattern goes to the object when the site's domain
// makes it more than literal text. internal/link_harvest_by_name keeps the
// steps by name as written; link_harvest_equality_test and the harvest fuzz
// target hold the two equal.
#include "links/link_harvest.h"

#include <string>
#include <string_view>

#include "address_host.h"
#include "anchor_scanner.h"
#include "automation/dispatch_client.h"
#include "automation/utf8_validation.h"
#include "automation/variant_coerce.h"
#include "exclusion_test.h"
#include "harvest_patterns.h"
#include "harvest_result.h"
#include "links/links_methods.h"
#include "page_text.h"
#include "regex/early_regexp.h"
#include "regex/regexp_client.h"
#include "tag_removal.h"
#include "taken_hosts.h"

namespace tevrak::links {

using automation::Variant;
using regex::EarlyRegExp;

namespace {

// Steps 4 to 9 of getLinks, on an object whose flags are already set.
Variant harvestWith(const automation::Ref<automation::IDispatch>& object, std::string_view html,
                    const std::string& domain) {
  EarlyRegExp regExp(object);
  // The scanners read bytes; a text that is not UTF-8 gets the engine's own
  // verdict on it, the error a search of it raises.
  if (!automation::isValidUtf8(html)) {
    regExp.setPattern(kLinkPattern);
    if (!regExp.test(html)) return noLinksResult();
  }
  AnchorScanner anchors(html);
  auto anchor = anchors.next();
  if (!anchor) return noLinksResult();

  ExclusionTest exclusion(domain);
  HarvestResult result;
  TakenHosts takenHosts;
  std::string buffer;
  for (; anchor; anchor = anchors.next()) {
    const std::string_view host = hostOfAddress(anchor->address);
    if (exclusion.excludes(host, regExp) || takenHosts.contains(host)) continue;
    result.accept(Variant(anchor->address), Variant(withoutTags(anchor->content, buffer)));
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
  return automation::withText(html, [&](std::string_view text) { return harvestWith(regExp, text, domain); });
}

Variant harvestLinks(std::string_view pageText, std::string_view domain) {
  return harvestWith(createLinkRegExp(), pageText, std::string(domain));
}

}  // namespace tevrak::links
