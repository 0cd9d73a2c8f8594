/*
 * Keeps finished audits in a bounded queue under a mutex and looks them up by id with a linear
 * search.
 */
#include "web/recent_audits.h"

#include <algorithm>

namespace tevrak::web {

void RecentAudits::keep(AuditDocuments documents) {
  if (capacity_ == 0) return;
  automation::MutexLock guard(mutex_);
  audits_.push_back(std::move(documents));
  while (audits_.size() > capacity_) audits_.pop_front();
}

std::optional<AuditDocuments> RecentAudits::find(std::int64_t id) const {
  automation::MutexLock guard(mutex_);
  const auto found =
      std::find_if(audits_.begin(), audits_.end(), [id](const AuditDocuments& audit) { return audit.id == id; });
  if (found == audits_.end()) return std::nullopt;
  // A copy made under the lock, so a later keep cannot pull it away.
  return *found;
}

}  // namespace tevrak::web
