/*
 * Keeps the values in a sorted map under the lower-cased name, each entry also holding the name as
 * last written, and holds one mutex for the whole of a read, a write or a listing.
 */
#include "host/application_values.h"

#include "automation/variant_coerce.h"

namespace tevrak::host {

using automation::Variant;

Variant LocalApplicationValues::get(std::string_view name) {
  const automation::MutexLock guard(mutex_);
  const auto found = values_.find(automation::toLowerAscii(name));
  return found == values_.end() ? Variant() : found->second.second;
}

void LocalApplicationValues::put(std::string_view name, const Variant& value) {
  const automation::MutexLock guard(mutex_);
  auto& slot = values_[automation::toLowerAscii(name)];
  // Rewritten on each put: after "Count" and then "COUNT" there is one entry, listed as "COUNT".
  slot.first = std::string(name);
  slot.second = value;
}

std::vector<std::pair<std::string, Variant>> LocalApplicationValues::contents() const {
  const automation::MutexLock guard(mutex_);
  std::vector<std::pair<std::string, Variant>> result;
  for (const auto& [lowered, entry] : values_) result.push_back(entry);
  return result;
}

}  // namespace tevrak::host
