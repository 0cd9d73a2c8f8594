// PartnerList: the partner links of getLinks' three-element result
// (entries, count, group counter), as plain values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_result.h"
#include "automation/variant.h"

namespace tevrak::audit {

struct PartnerList {
  std::vector<PartnerLink> links;  // entries 1 to count; empty for a count of -1 or 0
  int count = -1;
  int groupCounter = 1;
};

// Throws the type-mismatch or subscript-out-of-range AutomationError for a
// value that is not shaped as getLinks answers.
PartnerList readPartnerList(const automation::Variant& result);

// The host of a link address as getLinks takes it: the text after "http://"
// (any letter case) up to the next "/", with a query or fragment cut off
// too; the whole address when it lacks the scheme.
std::string partnerHost(std::string_view address);

}  // namespace tevrak::audit
