// The patterns of the link harvest, and the exclusion pattern it builds from
// the site's domain.
#pragma once

#include <string>

#include "automation/variant_coerce.h"
#include "exclusion_list.h"

namespace tevrak::links {

// Group 1 is the optional opening quote, 2 the address, 3 the anchor's
// content up to the first closing tag.
inline constexpr const char* kLinkPattern = R"re(<a[\s\S]+?href=('|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>)re";
inline constexpr const char* kTagPattern = R"re(<[^>]+>)re";
inline constexpr const char* kHostPattern = R"re(http:\/\/([^\/]+).*)re";
inline constexpr const char* kMalformedHost = "域名格式错误";

// The site's domain and the listed domains as one alternation. Only dots and
// hyphens are escaped, so a domain with other pattern characters fails when
// the first host is tested.
inline std::string exclusionPattern(const std::string& domain) {
  std::string pattern = domain + kExclusionList;
  pattern = automation::replaceAll(pattern, ".", "\\.");
  return automation::replaceAll(pattern, "-", "\\-");
}

}  // namespace tevrak::links
