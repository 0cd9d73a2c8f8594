// getLinks: the outbound links of a site's home page, each host once, after
// dropping the site's own hosts and the exclusion list.
#include "links/link_harvest.h"
#include "links/links_methods.h"

#include <cstdint>
#include <string>
#include <vector>

#include "automation/variant_coerce.h"
#include "regex/regexp_client.h"

#include "automation_integer.h"
#include "exclusion_list.h"
#include "page_text.h"
#include "regexp_calls.h"

namespace tevrak::links {

using automation::Variant;
using automation::VariantArray;

namespace {

// Group 1 is the optional opening quote, 2 the address, 3 the anchor's
// content up to the first closing tag.
constexpr const char* kLinkPattern = R"re(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)re";
constexpr const char* kTagPattern = R"re(<[^>]+>)re";
constexpr const char* kHostPattern = R"re(http:\/\/([^\/]+).*)re";
constexpr const char* kMalformedHost = "域名格式错误";

// The site's domain and the listed domains as one alternation. Only dots and
// hyphens are escaped, so a domain with other pattern characters fails when
// the first host is tested.
std::string exclusionPattern(const std::string& domain) {
  std::string pattern = domain + kExclusionList;
  pattern = automation::replaceAll(pattern, ".", "\\.");
  return automation::replaceAll(pattern, "-", "\\-");
}

Variant anchorText(const RegExp& regExp, Variant text) {
  setPattern(regExp, kTagPattern);
  if (test(regExp, text)) text = removeMatches(regExp, text);
  return text;
}

Variant hostOf(const RegExp& regExp, const Variant& address) {
  setPattern(regExp, kHostPattern);
  if (!test(regExp, address)) return Variant(kMalformedHost);
  return subMatch(itemOf(execute(regExp, address), 0).asObject(), 0);
}

// The entries found so far; index 0 of the array is never filled.
class Harvest {
 public:
  void accept(Variant address, Variant text, const std::string& host) {
    entries_.resizePreserving(index_);
    entries_.at(index_) = Variant(VariantArray(std::vector<Variant>{std::move(address), std::move(text)}));
    if (index_ % 10 == 0) ++groups_;
    takenHosts_ += ",";
    takenHosts_ += host;
    ++index_;
  }

  // A plain substring search: a host that is part of an earlier one counts
  // as taken.
  bool isTaken(const std::string& host) const { return automation::containsText(takenHosts_, host); }

  Variant result() const {
    return Variant(VariantArray(
        std::vector<Variant>{Variant(entries_), automationInteger(index_ - 1), automationInteger(groups_)}));
  }

 private:
  VariantArray entries_;  // without bounds until the first entry
  std::int32_t index_ = 1;
  std::int32_t groups_ = 1;
  std::string takenHosts_;
};

Variant noLinksResult() {
  return Variant(VariantArray(std::vector<Variant>{Variant(VariantArray(std::vector<Variant>{Variant("")})),
                                                   automationInteger(-1), automationInteger(1)}));
}

// Steps 4 to 9 of getLinks, on an object whose flags are already set.
Variant harvestWith(const RegExp& regExp, const Variant& html, const std::string& domain) {
  const std::string exclusion = exclusionPattern(domain);

  setPattern(regExp, kLinkPattern);
  if (!test(regExp, html)) return noLinksResult();

  Harvest harvest;
  const RegExp matches = execute(regExp, html);
  const std::int64_t count = countOf(matches);
  for (std::int64_t i = 0; i < count; ++i) {
    const RegExp match = itemOf(matches, i).asObject();
    Variant address = subMatch(match, 1);
    Variant text = anchorText(regExp, subMatch(match, 2));
    const Variant host = hostOf(regExp, address);
    setPattern(regExp, Variant(exclusion));
    const std::string hostText = automation::toText(host);
    if (!test(regExp, host) && !harvest.isTaken(hostText))
      harvest.accept(std::move(address), std::move(text), hostText);
  }
  return harvest.result();
}

RegExp createLinkRegExp() {
  RegExp regExp = regex::createRegExp();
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
  const RegExp regExp = createLinkRegExp();
  const Variant html = fetchPageText(self, url);
  return harvestWith(regExp, html, domain);
}

Variant harvestLinks(std::string_view pageText, std::string_view domain) {
  return harvestWith(createLinkRegExp(), Variant(std::string(pageText)), std::string(domain));
}

}  // namespace tevrak::links
