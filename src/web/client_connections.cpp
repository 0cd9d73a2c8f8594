/*
 * Counts open connections per client key and in total, under one mutex. Admission checks both
 * limits and raises both counts in one locked step; the ticket it returns lowers them again
 * through release() when it is destroyed or assigned over.
 */
#include "web/client_connections.h"

#include <utility>

#include "web/rate_limit.h"

namespace tevrak::web {

ClientConnections::Ticket::Ticket(Ticket&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), key_(std::move(other.key_)) {}

ClientConnections::Ticket& ClientConnections::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // The place already held must go back first, or its count would never fall.
    giveBack();
    owner_ = std::exchange(other.owner_, nullptr);
    key_ = std::move(other.key_);
  }
  return *this;
}

ClientConnections::Ticket::~Ticket() { giveBack(); }

void ClientConnections::Ticket::giveBack() noexcept {
  if (owner_) std::exchange(owner_, nullptr)->release(key_);
}

std::optional<ClientConnections::Ticket> ClientConnections::admit(std::string_view clientAddress) {
  std::string key = clientKey(clientAddress);
  automation::MutexLock guard(mutex_);
  if (open_ >= total_) return std::nullopt;
  std::size_t& count = counts_[key];
  if (perClient_ != 0 && count >= perClient_) return std::nullopt;
  ++count;
  ++open_;
  // The temporary ticket dies with the mutex still held; its owner is null by then, so it does not
  // lock again.
  return Ticket(*this, std::move(key));
}

std::size_t ClientConnections::open() const {
  automation::MutexLock guard(mutex_);
  return open_;
}

void ClientConnections::release(const std::string& key) noexcept {
  automation::MutexLock guard(mutex_);
  --open_;
  auto found = counts_.find(key);
  // An entry at zero goes, so the map does not grow with clients that have left.
  if (found != counts_.end() && --found->second == 0) counts_.erase(found);
}

}  // namespace tevrak::web
