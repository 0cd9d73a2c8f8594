/*
 * Keeps sessions in a map from random id to session and time of last use. No timer runs: an idle
 * session is dropped when find() meets it or when create() needs room. The store's lock guards the
 * map and the times, and each session has a lock of its own for its values, so pages working on
 * values do not hold up the store.
 */
#include "web/script/session_store.h"

#include <algorithm>
#include <random>

#include "automation/variant_coerce.h"

namespace tevrak::web::script {

using automation::AutomationError;
using automation::Variant;

namespace {

std::string randomId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;  // the system's random source: ids must not be guessable
  std::string id;
  for (int word = 0; word < 4; ++word) {
    // Each draw gives eight digits, lowest four bits first, so four draws make an id of 32 digits.
    std::uint32_t bits = device();
    for (int i = 0; i < 8; ++i, bits >>= 4) id += kHex[bits & 15];
  }
  return id;
}

}  // namespace

Variant Session::value(std::string_view name) const {
  automation::MutexLock guard(mutex_);
  auto found = values_.find(automation::toLowerAscii(name));
  return found == values_.end() ? Variant() : found->second;
}

void Session::setValue(std::string_view name, const Variant& value) {
  Variant stored = value.target();
  // Checked before the lock and the write, so a refused object leaves the earlier value under that
  // name in place.
  if (stored.kind() == automation::VariantKind::Object)
    throw AutomationError::typeMismatch("an object cannot be stored in the session");
  automation::MutexLock guard(mutex_);
  values_[automation::toLowerAscii(name)] = std::move(stored);
}

void Session::clear() {
  automation::MutexLock guard(mutex_);
  values_.clear();
}

SessionStore::SessionStore(Clock::duration idleTimeout, std::size_t capacity)
    : idleTimeout_(idleTimeout), capacity_(std::max<std::size_t>(capacity, 1)) {}

std::shared_ptr<Session> SessionStore::find(std::string_view id) {
  automation::MutexLock guard(mutex_);
  auto found = sessions_.find(std::string(id));
  if (found == sessions_.end()) return nullptr;
  Clock::time_point now = Clock::now();
  // The limit itself counts as expired: with 20 minutes, a session last used exactly 20 minutes
  // ago is gone.
  if (now - found->second.lastUse >= idleTimeout_) {
    sessions_.erase(found);
    return nullptr;
  }
  found->second.lastUse = now;
  return found->second.session;
}

std::shared_ptr<Session> SessionStore::create() {
  std::string id = randomId();
  auto session = std::make_shared<Session>(id);
  automation::MutexLock guard(mutex_);
  Clock::time_point now = Clock::now();
  // Expired sessions go first; a live one is given up only if that freed no room. With a capacity
  // of at least 1, the map is within its limit again after the insertion.
  if (sessions_.size() >= capacity_) dropExpired(now);
  if (sessions_.size() >= capacity_) dropLeastRecent();
  sessions_[id] = Entry{session, now};
  return session;
}

void SessionStore::abandon(std::string_view id) {
  automation::MutexLock guard(mutex_);
  // Removes only the store's reference. A page that still holds the shared pointer can go on using
  // the session, but find() no longer returns it.
  sessions_.erase(std::string(id));
}

std::size_t SessionStore::size() const {
  automation::MutexLock guard(mutex_);
  return sessions_.size();
}

void SessionStore::dropExpired(Clock::time_point now) {
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.lastUse >= idleTimeout_; });
}

void SessionStore::dropLeastRecent() {
  auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                 [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
  if (oldest != sessions_.end()) sessions_.erase(oldest);
}

}  // namespace tevrak::web::script
