// The https:// partner links of a home page. getLinks takes only http://
// anchors; most sites link over https now, so the audit adds the https://
// anchors of the home page after getLinks' list, under getLinks' own rules:
// no host that holds the site's domain or a domain of its exclusion list
// (letter case ignored), and no host that is found in the text of the hosts
// taken before it, getLinks' among them; so each host is one partner,
// whichever form its links take.
#pragma once

#include <string_view>
#include <vector>

#include "audit/audit_result.h"

namespace tevrak::audit {

// homePage is the home page's text; httpPartners getLinks' list. The links
// found are numbered on from the last of httpPartners (firstIndex), marked
// LinkSource::Https, with the anchor's text.
std::vector<PartnerLink> httpsPartners(std::string_view homePage, std::string_view domain,
                                       const std::vector<PartnerLink>& httpPartners, int firstIndex);

// The host of an https:// address as getLinks would take it from an http://
// one: up to the next "/", "?" or "#", a port included.
std::string httpsHost(std::string_view address);

}  // namespace tevrak::audit
