// ClientConnections: how many connections each client address holds open
// (an IPv6 client by its /64, as the rate limit tells clients apart), and
// over all, each counted by a ticket that gives its place back when it is
// destroyed. Safe to use from many threads; it must outlive its tickets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "automation/mutex.h"

namespace tevrak::web {

class ClientConnections {
 public:
  class Ticket {
   public:
    Ticket() noexcept = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

   private:
    friend class ClientConnections;
    Ticket(ClientConnections& owner, std::string key) noexcept : owner_(&owner), key_(std::move(key)) {}
    void giveBack() noexcept;

    ClientConnections* owner_ = nullptr;
    std::string key_;
  };

  // perClient 0: no limit for one client.
  ClientConnections(std::size_t perClient, std::size_t total) noexcept : perClient_(perClient), total_(total) {}

  // A ticket, or nothing when the client or the server holds as many as
  // allowed.
  std::optional<Ticket> admit(std::string_view clientAddress);

  std::size_t open() const;

 private:
  void release(const std::string& key) noexcept;

  const std::size_t perClient_;
  const std::size_t total_;
  mutable automation::Mutex mutex_;
  std::unordered_map<std::string, std::size_t> counts_ GUARDED_BY(mutex_);
  std::size_t open_ GUARDED_BY(mutex_) = 0;
};

}  // namespace tevrak::web
