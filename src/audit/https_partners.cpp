/*
 * Turns a home page's https anchors into further partners, dropping excluded hosts and those
 * already taken, and numbers the rest in page order.
 */
#include "audit/https_partners.h"

#include "audit/page_links.h"
#include "automation/variant_coerce.h"

namespace tevrak::audit {

namespace {

// getLinks' exclusion list: the national website-filing registry, the two
// Google domains, Baidu and the two statistics counters.
constexpr std::string_view kExcludedDomains[] = {"beian.miit.gov.cn", "google.com", "google.cn",
                                                 "baidu.com",         "cnzz.com",   "51.la"};

bool isExcluded(const std::string& host, std::string_view domain) {
  const std::string lowered = automation::toLowerAscii(host);
  // Found anywhere in the host, not just at its end: for chayuan.example both
  // "bbs.chayuan.example" and "chayuan.example.net" are excluded.
  if (lowered.find(automation::toLowerAscii(domain)) != std::string::npos) return true;
  for (std::string_view excluded : kExcludedDomains) {
    if (lowered.find(excluded) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string httpsHost(std::string_view address) {
  // An address without the scheme is kept whole and cut at the first delimiter just the same.
  if (automation::toLowerAscii(address.substr(0, 8)) == "https://") address.remove_prefix(8);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

std::vector<PartnerLink> httpsPartners(std::string_view homePage, std::string_view domain,
                                       const std::vector<PartnerLink>& httpPartners, int firstIndex) {
  // One comma-separated text, searched for each new host as a substring with letter case counting.
  // Once ",known.example" is in it, "nown.example" is dropped but "shop.known.example" passes.
  std::string taken;
  for (const PartnerLink& link : httpPartners) taken += "," + link.host;
  std::vector<PartnerLink> found;
  for (const PageAnchor& anchor : scanPageLinks(homePage).anchors) {
    if (automation::toLowerAscii(std::string_view(anchor.href).substr(0, 8)) != "https://") continue;
    const std::string host = httpsHost(anchor.href);
    if (host.empty() || isExcluded(host, domain) || taken.find(host) != std::string::npos) continue;
    taken += "," + host;
    PartnerLink link;
    // Taken before the push, so the first link found gets firstIndex itself.
    link.index = firstIndex + static_cast<int>(found.size());
    link.address = anchor.href;
    link.anchorText = anchor.text;
    link.host = host;
    link.source = LinkSource::Https;
    found.push_back(std::move(link));
  }
  return found;
}

}  // namespace tevrak::audit
