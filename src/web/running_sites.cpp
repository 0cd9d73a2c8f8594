/*
 * Counts running audits by site under a mutex; each hold takes its count back on destruction, so
 * the owner must outlive its holds.
 */
#include "web/running_sites.h"

namespace tevrak::web {

RunningSites::Hold::~Hold() {
  std::lock_guard guard(owner_.mutex_);
  const auto found = owner_.counts_.find(site_);
  // Erasing at zero lets presence alone mean running: two holds count 2, and the site goes with
  // the second.
  if (found != owner_.counts_.end() && --found->second <= 0) owner_.counts_.erase(found);
}

std::unique_ptr<RunningSites::Hold> RunningSites::hold(const std::string& site) {
  std::lock_guard guard(mutex_);
  ++counts_[site];
  return std::unique_ptr<Hold>(new Hold(*this, site));
}

std::unique_ptr<RunningSites::Hold> RunningSites::holdAlone(const std::string& site) {
  std::lock_guard guard(mutex_);
  if (counts_.contains(site)) return nullptr;
  counts_[site] = 1;
  return std::unique_ptr<Hold>(new Hold(*this, site));
}

bool RunningSites::running(const std::string& site) const {
  std::lock_guard guard(mutex_);
  return counts_.contains(site);
}

}  // namespace tevrak::web
