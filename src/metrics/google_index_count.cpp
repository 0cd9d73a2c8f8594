// guge: the number of a domain's pages in Google's index, read from the
// result summary of a "site:" query, with Google's refusal of automated
// queries recognised in a failed fetch and in a page alike.
#include <string_view>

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

constexpr const char* kSummaryPattern = R"re((约|有) <b>([\s\S]+?)<\/b> (个|条))re";
constexpr const char* kNoResultNotice = "找不到和您的查询";
constexpr const char* kBlocked = "not much request";

// Google's notice that the client seems to send automated queries, or the
// redirection page that leads to it.
bool isBlockNotice(std::string_view text) {
  const bool automatedQueries = automation::containsText(text, "发送自动查询");
  const bool moved = automation::containsText(text, "302 Moved");
  return automatedQueries || moved;
}

}  // namespace

Variant guge(component::_friendLink& self, Variant& dm, Variant& /*none*/) {
  const Variant pair =
      fetchStatusPair(self, serviceOrigin(Service::GoogleSearch) + "/search?q=site:" + automation::toText(dm), "utf-8");
  if (fetchFailed(pair)) return Variant(isBlockNotice(automation::toText(pairText(pair))) ? kBlocked : "E");
  const Variant text = pairText(pair);
  const RegExp regExp = createRegExpWith("IgnoreCase", "Global", "MultiLine");
  setPattern(regExp, kSummaryPattern);
  if (test(regExp, text))
    return Variant(automation::replaceAll(automation::toText(subMatchOfFirstMatch(regExp, text, 1)), ",", ""));
  setPattern(regExp, kNoResultNotice);
  if (test(regExp, text)) return Variant("0");
  return Variant(isBlockNotice(automation::toText(text)) ? kBlocked : "E");
}

}  // namespace tevrak::metrics
