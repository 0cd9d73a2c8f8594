// SessionStore: the sessions of one server, in memory. A page that touches
// Session gets the one its cookie names, or a new one; a session nobody
// used for the idle time-out is gone. The store holds at most a fixed
// number of sessions and lets the least recently used go first, so a
// client that throws its cookies away cannot make it grow without bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "automation/mutex.h"
#include "automation/variant.h"

namespace tevrak::web::script {

// One session's values; names match without regard to ASCII case. Safe for
// pages of the same session on several threads.
class Session {
 public:
  explicit Session(std::string id) : id_(std::move(id)) {}

  const std::string& id() const noexcept { return id_; }
  // Empty for a name never set.
  automation::Variant value(std::string_view name) const;
  // Objects are refused (type mismatch): they belong to the page that made them.
  void setValue(std::string_view name, const automation::Variant& value);
  void clear();

 private:
  const std::string id_;
  mutable automation::Mutex mutex_;
  std::map<std::string, automation::Variant> values_ GUARDED_BY(mutex_);  // lower-cased name -> value
};

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SessionStore(Clock::duration idleTimeout = std::chrono::minutes(20), std::size_t capacity = 10000);

  // The live session of that id, marked as used now; null when there is none.
  std::shared_ptr<Session> find(std::string_view id);
  // A new session under a fresh random id.
  std::shared_ptr<Session> create();
  void abandon(std::string_view id);

  std::size_t size() const;

 private:
  struct Entry {
    std::shared_ptr<Session> session;
    Clock::time_point lastUse;
  };
  void dropExpired(Clock::time_point now) REQUIRES(mutex_);
  void dropLeastRecent() REQUIRES(mutex_);

  const Clock::duration idleTimeout_;
  const std::size_t capacity_;
  mutable automation::Mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_ GUARDED_BY(mutex_);
};

}  // namespace tevrak::web::script
