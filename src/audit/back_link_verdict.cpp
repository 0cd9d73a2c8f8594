/*
 * Tests a page text against the domain with a RegExp object made for this one call, so no pattern
 * or flag carries over between calls or threads.
 */
#include "audit/back_link_verdict.h"

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "regex/regexp_client.h"

namespace tevrak::audit {

using automation::Variant;

bool backLinkVerdict(const std::string& domain, const std::string& pageText) {
  const auto regExp = regex::createRegExp();
  automation::putProperty(regExp, "IgnoreCase", Variant::boolean(true));
  automation::putProperty(regExp, "MultiLine", Variant::boolean(true));
  automation::putProperty(regExp, "Global", Variant::boolean(true));
  // Not escaped, so "a.example" also matches "a-example".
  automation::putProperty(regExp, "Pattern", Variant(domain));
  return automation::toBoolean(automation::callMethod(regExp, "Test", Variant(pageText)));
}

}  // namespace tevrak::audit
