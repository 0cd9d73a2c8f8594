// ChangeFilter: the changes that --fail-on names. The option's list may
// also hold names that another part of the program answers for (the
// partners' verdicts), and a name may be both ("nofollow", "failed"), so
// the filter takes the change names of a list and leaves the rest alone.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "history/audit_changes.h"

namespace tevrak::history {

class ChangeFilter {
 public:
  // The names of a comma-separated list ("lost, nofollow,failed"), spaces
  // around them trimmed and empty ones skipped, in their order.
  static std::vector<std::string> namesOf(std::string_view list);

  // The filter of the change names among names; the others are not its
  // concern (see isChangeName).
  static ChangeFilter of(const std::vector<std::string>& names);

  static bool isChangeName(const std::string& name) { return changeKindNamed(name).has_value(); }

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
