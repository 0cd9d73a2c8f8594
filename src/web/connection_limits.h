// ConnectionLimits: how long and how many connections `tevrak serve` holds.
// A connection costs a worker only while one of its requests is answered;
// until its request's head has arrived whole it waits in the connection gate
// (web/connection_gate.h), which holds thousands at the cost of a buffer
// each, so clients that open connections and send nothing, or send a head a
// byte at a time, cannot keep the workers from the others.
#pragma once

#include <chrono>
#include <cstddef>

namespace tevrak::web {

struct ConnectionLimits {
  // From the connection's opening, or from the end of its last answer, to
  // the end of its next request's head; then it is closed (408 when part of
  // a head came). The same time is a kept-alive connection's idle time.
  std::chrono::milliseconds headTime{5000};
  // The longest head (request line and headers); beyond it 431.
  std::size_t largestHead = 32 * 1024;
  // From a head's end to its body's end, once a worker reads it.
  std::chrono::milliseconds bodyTime{30000};
  // The longest wait for a client to take more of an answer.
  std::chrono::milliseconds writeTime{15000};
  // Connections open at once from one client address (an IPv6 client by its
  // /64); 0 for no limit. Beyond it the new connection gets 503. On
  // loopback every client is this machine's, so the server sets none there
  // unless told (ServeOptions::connectionsPerClient).
  std::size_t perClient = 64;
  // Connections open at once over all clients; beyond it 503. Kept under
  // the 1024 descriptors that the HTTP library's own select() can watch.
  std::size_t total = 900;
  // Requests one connection may carry before the server closes it.
  std::size_t requestsPerConnection = 1000;
  // Connections the kernel queues before the server accepts them.
  int backlog = 511;
};

}  // namespace tevrak::web
