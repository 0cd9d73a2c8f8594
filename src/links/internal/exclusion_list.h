// The hosts that getLinks never lists besides the site's own: the national
// website-filing registry, Google (international, then China), Baidu, and
// two web-statistics counters, in that order. Each name is preceded by "|",
// so the text continues an alternation that begins with the site's domain.
#pragma once

namespace tevrak::links {

// The filing registry's current address, which site footers link to with
// their filing number; the 51.la and cnzz.com counters are the two that
// Chinese sites embed most.
inline constexpr const char* kExclusionList = "|beian.miit.gov.cn|google.com|google.cn|baidu.com|cnzz.com|51.la";

}  // namespace tevrak::links
