// ChangeFilter: the change names of --fail-on. The option's list may also
// hold names that another part of the program answers for (the partners'
// verdicts), so parsing keeps those apart instead of refusing them.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "history/audit_changes.h"

namespace tevrak::history {

class ChangeFilter {
 public:
  // Splits a comma-separated list ("lost,nofollow,failed,gone"; spaces
  // around names ignored, empty names skipped) into the change names it
  // knows and the rest, in their order.
  static ChangeFilter parse(std::string_view list, std::vector<std::string>& otherNames);

  bool empty() const noexcept { return kinds_.empty(); }
  bool selects(ChangeKind kind) const { return kinds_.contains(kind); }
  // Whether any of the changes is of a selected kind.
  bool matchesAny(const AuditChanges& changes) const;

 private:
  std::set<ChangeKind> kinds_;
};

// "new, gone, lost, ...": the names a --fail-on list may use for changes.
std::string changeNamesList();

}  // namespace tevrak::history
