/*
 * Unpacks the nested array of a getLinks result into a PartnerList: the entries sit at 0, their
 * count at 1 and a group counter at 2.
 */
#include "audit/partner_list.h"

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"

namespace tevrak::audit {

using automation::Variant;

namespace {

// Refuses non-numeric values with a type mismatch instead of coercing them.
int integerOf(const Variant& value) {
  if (!value.isNumeric()) throw automation::AutomationError::typeMismatch("getLinks: a count that is not a number");
  return static_cast<int>(value.asInt64());
}

}  // namespace

std::string partnerHost(std::string_view address) {
  if (automation::toLowerAscii(address.substr(0, 7)) == "http://") address.remove_prefix(7);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

PartnerList readPartnerList(const Variant& result) {
  const automation::VariantArray& triple = result.asArray();
  PartnerList list;
  list.count = integerOf(triple.at(1));
  list.groupCounter = integerOf(triple.at(2));
  const automation::VariantArray& entries = triple.at(0).asArray();
  // Entries are numbered from 1, so element 0 is skipped; a count of zero gives no links.
  for (int index = 1; index <= list.count; ++index) {
    const automation::VariantArray& entry = entries.at(index).asArray();
    PartnerLink link;
    link.index = index;
    link.address = automation::toText(entry.at(0));
    link.anchorText = automation::toText(entry.at(1));
    link.host = partnerHost(link.address);
    list.links.push_back(std::move(link));
  }
  return list;
}

}  // namespace tevrak::audit
