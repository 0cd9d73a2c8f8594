// HarvestResult: the three-element getLinks result being built: the entries
// accepted so far (index 0 of the array is never filled), the count and the
// group counter; and the result when the link pattern finds nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "automation/variant.h"
#include "automation_integer.h"

namespace tevrak::links {

class HarvestResult {
 public:
  // The array grows by one element for each link, as ReDim Preserve grows
  // it; the elements are kept in a vector until the end, so that growing
  // never copies them.
  void accept(automation::Variant address, automation::Variant text) {
    if (entries_.empty()) entries_.emplace_back();  // index 0, never filled
    entries_.push_back(automation::Variant(
        automation::VariantArray(std::vector<automation::Variant>{std::move(address), std::move(text)})));
    if (index_ % 10 == 0) ++groups_;
    ++index_;
  }

  // The entries array stays without bounds when nothing was accepted.
  automation::Variant take() {
    automation::VariantArray entries =
        entries_.empty() ? automation::VariantArray() : automation::VariantArray(std::move(entries_));
    return automation::Variant(automation::VariantArray(std::vector<automation::Variant>{
        automation::Variant(std::move(entries)), automationInteger(index_ - 1), automationInteger(groups_)}));
  }

 private:
  std::vector<automation::Variant> entries_;
  std::int32_t index_ = 1;
  std::int32_t groups_ = 1;
};

inline automation::Variant noLinksResult() {
  return automation::Variant(automation::VariantArray(std::vector<automation::Variant>{
      automation::Variant(automation::VariantArray(std::vector<automation::Variant>{automation::Variant("")})),
      automationInteger(-1), automationInteger(1)}));
}

}  // namespace tevrak::links
