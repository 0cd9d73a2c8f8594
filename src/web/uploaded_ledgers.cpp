/*
 * Keeps uploads in a queue under one lock: new ones join at the back and the oldest leave from the
 * front once the capacity is passed. Looking one up does not renew its place.
 */
#include "web/uploaded_ledgers.h"

#include <algorithm>
#include <random>

namespace tevrak::web {

namespace {

std::string unguessableId() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = device();
    for (int j = 0; j < 8; ++j, bits >>= 4) id += kDigits[bits & 0xF];
  }
  return id;
}

}  // namespace

std::string UploadedLedgers::keep(std::string source, ledger::Ledger ledger) {
  std::string id = unguessableId();
  // With no capacity the caller still gets an id, but find() will not know it.
  if (capacity_ == 0) return id;
  automation::MutexLock guard(mutex_);
  ledgers_.push_back({id, std::move(source), std::move(ledger)});
  while (ledgers_.size() > capacity_) ledgers_.pop_front();
  return id;
}

std::optional<UploadedLedger> UploadedLedgers::find(const std::string& id) const {
  automation::MutexLock guard(mutex_);
  const auto found =
      std::find_if(ledgers_.begin(), ledgers_.end(), [&](const UploadedLedger& kept) { return kept.id == id; });
  if (found == ledgers_.end()) return std::nullopt;
  // A copy, so the caller's ledger outlives its removal from the queue.
  return *found;
}

}  // namespace tevrak::web
