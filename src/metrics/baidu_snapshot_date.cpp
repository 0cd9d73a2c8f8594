// kz: the date of Baidu's latest snapshot of a domain's home page, with the
// query form chosen by the application variable "bdkzurl" and one retry in
// the site form when the plain form finds neither the date nor the notice.
#include <string>
#include <string_view>

#include "automation/error_info.h"
#include "automation/variant_coerce.h"
#include "metrics/metrics_methods.h"
#include "metrics/service_hosts.h"
#include "regex/regexp_calls.h"
#include "retry_mark.h"
#include "status_pair.h"

namespace tevrak::metrics {

using regex::createRegExpWith;
using regex::RegExp;
using regex::setPattern;
using regex::subMatchOfFirstMatch;
using regex::test;

using automation::Variant;

namespace {

constexpr std::string_view kRetryVariable = "bdkzurl";
constexpr const char* kDateTail = R"re(\/[\s\t ]+\d+K[\s\t ]+(\d{4}\-\d{1,2}\-\d{1,2}))re";
constexpr const char* kNoResultNotice = "抱歉，没有找到";
constexpr const char* kNoResultDate = "1970-01-01";
// What a call answers when it finds neither date nor notice and may not
// retry: the same mark as baidu's for a page it cannot read.
constexpr const char* kUnreadable = "M";

Variant readRetryVariable(host::IApplicationObject& application) {
  Variant value;
  automation::check(application.getValue(kRetryVariable, &value));
  return value;
}

void storeRetryVariable(host::IApplicationObject& application, std::int16_t value) {
  automation::check(application.putValue(kRetryVariable, Variant::int16(value)));
}

// The domain as literal pattern text: every character that means something
// in pattern syntax is escaped, not only "." and "-".
std::string literalPattern(std::string_view text) {
  constexpr std::string_view kSyntaxCharacters = R"(\^$.|?*+()[]{}/-)";
  std::string pattern;
  pattern.reserve(text.size() * 2);
  for (char c : text) {
    if (kSyntaxCharacters.find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The nested call of the retry, on this object with the caller's own
// references. The variable goes back to 0 also when the nested call fails,
// so a failed retry cannot leave every later call in the site form.
Variant retryInSiteForm(component::_friendLink& self, host::IApplicationObject& application, Variant& dm,
                        Variant& none) {
  storeRetryVariable(application, 1);
  Variant result;
  try {
    const RetryMark mark;
    automation::check(self.kz(&dm, &none, &result));
  } catch (...) {
    storeRetryVariable(application, 0);
    throw;
  }
  storeRetryVariable(application, 0);
  return result;
}

}  // namespace

Variant kz(component::_friendLink& self, host::IApplicationObject& heldApplication, Variant& dm, Variant& none) {
  const bool siteForm = automation::looselyEquals(readRetryVariable(heldApplication), Variant::int16(1));
  const bool mayRetry = !siteForm && !RetryMark::isActive();
  const std::string domain = automation::toText(dm);

  const Variant pair = fetchStatusPair(
      self, serviceOrigin(Service::BaiduSearch) + (siteForm ? "/s?wd=site:" : "/s?wd=") + domain, "gb2312");
  if (fetchFailed(pair)) return Variant("E");
  const Variant text = pairText(pair);

  // The outer call's object stays alive through the nested call.
  const RegExp regExp = createRegExpWith("IgnoreCase", "MultiLine", "Global");
  setPattern(regExp, Variant(literalPattern(domain) + kDateTail));
  if (test(regExp, text)) return subMatchOfFirstMatch(regExp, text, 0);
  setPattern(regExp, kNoResultNotice);
  if (test(regExp, text)) return Variant(kNoResultDate);
  if (!mayRetry) return Variant(kUnreadable);
  return retryInSiteForm(self, heldApplication, dm, none);
}

}  // namespace tevrak::metrics
