// baidu: the number of a domain's pages in Baidu's index, read from the
// summary line of a "site:" query.
#include "automation/variant_coerce.h"
#include "metrics/metrics_methods.h"
#include "metrics/service_hosts.h"
#include "regex/regexp_calls.h"
#include "status_pair.h"

namespace tevrak::metrics {

using regex::createRegExpWith;
using regex::RegExp;
using regex::setPattern;
using regex::subMatchOfFirstMatch;
using regex::test;

using automation::Variant;

namespace {

constexpr const char* kSummaryPattern = R"re(找到相关网页(约)?([\s\S]+?)篇)re";
constexpr const char* kNoResultNotice = "抱歉，没有找到与";

}  // namespace

Variant baidu(component::_friendLink& self, Variant& dm, Variant& /*none*/) {
  // Unlike the snapshot query, this one ends in "/".
  const Variant pair = fetchStatusPair(
      self, serviceOrigin(Service::BaiduSearch) + "/s?wd=site:" + automation::toText(dm) + "/", "GB2312");
  if (fetchFailed(pair)) return Variant("E");
  const Variant text = pairText(pair);
  const RegExp regExp = createRegExpWith("IgnoreCase", "Global", "MultiLine");
  setPattern(regExp, kSummaryPattern);
  if (test(regExp, text))
    return Variant(automation::replaceAll(automation::toText(subMatchOfFirstMatch(regExp, text, 1)), ",", ""));
  setPattern(regExp, kNoResultNotice);
  return Variant(test(regExp, text) ? "0" : "M");
}

}  // namespace tevrak::metrics
