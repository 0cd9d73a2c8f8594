/*
 * Splits a comma-separated list into names, keeps those that are change names as a set of kinds,
 * and tests changes against that set.
 */
#include "history/change_filter.h"

namespace tevrak::history {

namespace {

// Strips spaces and tabs only. The result is a view into the text, so namesOf copies it into a
// string.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

}  // namespace

std::vector<std::string> ChangeFilter::namesOf(std::string_view list) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string name(trimmed(list.substr(0, comma)));
    if (!name.empty()) names.push_back(name);
    // Has to come before the prefix is removed: npos + 1 wraps to 0, and the loop would never end.
    if (comma == std::string_view::npos) return names;
    list.remove_prefix(comma + 1);
  }
}

ChangeFilter ChangeFilter::of(const std::vector<std::string>& names) {
  ChangeFilter filter;
  for (const std::string& name : names) {
    // Unknown names are skipped without a report, and repeated ones collapse in the set.
    if (const auto kind = changeKindNamed(name)) filter.kinds_.insert(*kind);
  }
  return filter;
}

bool ChangeFilter::matchesAny(const AuditChanges& changes) const {
  for (const PartnerChange& change : changes.changes) {
    if (selects(change.kind)) return true;
  }
  return false;
}

std::string changeNamesList() {
  std::string names;
  for (const ChangeKind kind : kAllChangeKinds) {
    if (!names.empty()) names += ", ";
    names += changeName(kind);
  }
  return names;
}

}  // namespace tevrak::history
