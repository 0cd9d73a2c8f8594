// AuditSlots: how many audits the server runs at once, over all clients.
// An audit holds its slot for as long as it streams; beyond the count the
// server answers 503 at once rather than queue a client for minutes.
#pragma once

#include <cstddef>
#include <memory>

#include "automation/mutex.h"

namespace tevrak::web {

class AuditSlots {
 public:
  // Held by one audit; gives its slot back when it goes.
  class Slot {
   public:
    Slot(Slot&&) = delete;
    Slot& operator=(Slot&&) = delete;
    ~Slot();

   private:
    friend class AuditSlots;
    explicit Slot(AuditSlots& owner) noexcept : owner_(owner) {}
    AuditSlots& owner_;
  };

  explicit AuditSlots(std::size_t count) noexcept : free_(count) {}
  // The slots must all be back before the owner goes.
  AuditSlots(const AuditSlots&) = delete;
  AuditSlots& operator=(const AuditSlots&) = delete;

  // A slot, or null when every slot is taken.
  std::unique_ptr<Slot> tryTake();
  std::size_t running() const;

 private:
  mutable automation::Mutex mutex_;
  std::size_t free_ GUARDED_BY(mutex_);
  std::size_t taken_ GUARDED_BY(mutex_) = 0;
};

}  // namespace tevrak::web
