/*
 * Counts audit slots under one mutex: taking a slot moves one from free to taken and destroying it
 * moves it back, so their sum stays constant.
 */
#include "web/audit_slots.h"

namespace tevrak::web {

AuditSlots::Slot::~Slot() {
  automation::MutexLock guard(owner_.mutex_);
  --owner_.taken_;
  ++owner_.free_;
}

std::unique_ptr<AuditSlots::Slot> AuditSlots::tryTake() {
  automation::MutexLock guard(mutex_);
  if (free_ == 0) return nullptr;
  --free_;
  ++taken_;
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<Slot>(new Slot(*this));
}

std::size_t AuditSlots::running() const {
  automation::MutexLock guard(mutex_);
  return taken_;
}

}  // namespace tevrak::web
