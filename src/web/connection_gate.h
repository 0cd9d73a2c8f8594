// ConnectionGate: where connections wait, on one thread of their own, until
// the head of their next request has arrived whole: new ones from the
// accept, and kept-alive ones between requests. Only then does a connection
// go on (to a worker), so a client that sends its head slowly, or nothing,
// holds a buffer here and no worker. A head that is not whole within the
// head time, or is longer than the largest head, closes its connection,
// with 408 or 431 when part of a head came.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "automation/mutex.h"
#include "web/connection_limits.h"
#include "web/held_connection.h"

namespace tevrak::web {

class ConnectionGate {
 public:
  // ready gets each connection whose head is whole, with the head's length,
  // on the gate's thread; it must not wait long.
  using Ready = std::function<void(std::unique_ptr<HeldConnection>, std::size_t headLength)>;

  // Starts the gate's thread. Throws AutomationError when the system
  // refuses what it needs.
  ConnectionGate(const ConnectionLimits& limits, Ready ready);
  // Stops it.
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // From any thread: the connection waits for its next head, from now.
  // After stop() it is closed at once.
  void wait(std::unique_ptr<HeldConnection> connection);
  void admit(std::unique_ptr<HeldConnection> connection, bool lingering);
  // From any thread: the connection is answered, but the client may still be
  // sending (a body that was refused): the gate stops its sending side, and
  // reads and drops what comes for a short while before it closes it, since
  // closing a socket with bytes unread resets it, and a reset can throw away
  // the answer before the client has read it.
  void linger(std::unique_ptr<HeldConnection> connection);
  // Closes every waiting connection and ends the thread; idempotent.
  void stop();

 private:
  void loop();
  void takeArrivals();
  void readFrom(int socket);
  void dropWhatComes(int socket, HeldConnection& connection);
  void closeExpired();
  void dispatch(int socket, std::size_t headLength);
  void drop(int socket, std::string_view answer);

  const ConnectionLimits& limits_;
  const Ready ready_;
  SocketHandle epoll_;
  SocketHandle wake_;  // an eventfd

  automation::Mutex mutex_;
  std::vector<std::unique_ptr<HeldConnection>> arrivals_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;

  // The gate's thread alone uses these.
  std::unordered_map<int, std::unique_ptr<HeldConnection>> waiting_;
  HeldConnection::Clock::time_point nextSweep_{};

  std::thread thread_;
};

// A whole answer that closes its connection, for a client that the server
// answers before the HTTP library sees its request.
std::string closingAnswer(std::string_view status, std::string_view text);

}  // namespace tevrak::web
