/*
 * Serves HTTP with a gate between accepting and answering, so that a connection waiting for a
 * request occupies no worker. The accepting thread admits a connection and hands it to the gate;
 * the gate passes it on with the length of its head to a queue, from which a worker answers one
 * request. The connection then returns to the gate or is dropped. The Serving object ties these
 * together and exists only while the library listens, so serving_ is checked before use.
 */
#include "web/gated_http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "automation/mutex.h"

namespace tevrak::web {

namespace {

// The numeric address without the port, so all connections of one host count together; empty when
// it cannot be found.
std::string peerAddress(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  char host[NI_MAXHOST] = "";
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return {};
  return host;
}

const std::string kTooManyConnections =
    closingAnswer("503 Service Unavailable", "Too many connections from this address; close some and retry.\n");

}  // namespace

// The gate and the workers, for as long as the library listens: the
// library makes its task queue when it starts listening and shuts it down
// when it stops, which then waits for the requests in hand.
class GatedHttpServer::Serving final : public httplib::TaskQueue {
 public:
  explicit Serving(GatedHttpServer& server)
      : server_(server),
        gate_(server.limits_, [this](std::unique_ptr<HeldConnection> connection, std::size_t headLength) {
          push(std::move(connection), headLength);
        }) {
    for (unsigned i = 0; i < server.workers_; ++i) workers_.emplace_back([this] { work(); });
    server_.serving_ = this;
  }
  ~Serving() override { shutdown(); }

  // The accepting thread's task: the connection itself, at once.
  void enqueue(std::function<void()> task) override { task(); }

  // The order matters: the gate stops first, then the workers empty the queue and are joined, and
  // only then is serving_ cleared, since answerOne uses it. done_ turns the destructor's second
  // call into nothing.
  void shutdown() override {
    if (done_) return;
    done_ = true;
    stopping_ = true;
    gate_.stop();
    {
      automation::MutexLock guard(mutex_);
      // Set under the lock, so a worker between its check and its wait cannot miss the wake-up.
      workersEnd_ = true;
    }
    readyChanged_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    server_.serving_ = nullptr;
  }

  ConnectionGate& gate() noexcept { return gate_; }
  bool stopping() const noexcept { return stopping_.load(); }

 private:
  struct Ready {
    std::unique_ptr<HeldConnection> connection;
    std::size_t headLength;
  };

  void push(std::unique_ptr<HeldConnection> connection, std::size_t headLength) {
    {
      automation::MutexLock guard(mutex_);
      ready_.push_back({std::move(connection), headLength});
    }
    readyChanged_.notify_one();
  }

  void work() {
    for (;;) {
      Ready next;
      {
        automation::MutexLock lock(mutex_);
        while (ready_.empty() && !workersEnd_) lock.wait(readyChanged_);
        // The heads that came before the stop are answered too.
        if (ready_.empty()) return;
        next = std::move(ready_.front());
        ready_.pop_front();
      }
      // Runs outside the lock, so the workers answer in parallel.
      server_.answerOne(std::move(next.connection), next.headLength);
    }
  }

  GatedHttpServer& server_;
  ConnectionGate gate_;
  automation::Mutex mutex_;
  std::condition_variable readyChanged_;
  std::deque<Ready> ready_ GUARDED_BY(mutex_);
  bool workersEnd_ GUARDED_BY(mutex_) = false;
  std::atomic<bool> stopping_{false};
  bool done_ = false;
  std::vector<std::thread> workers_;
};

GatedHttpServer::GatedHttpServer(unsigned workers, const ConnectionLimits& limits)
    : workers_(std::max(workers, 1u)), limits_(limits), clients_(limits.perClient, limits.total) {
  new_task_queue = [this] { return new Serving(*this); };
  // What the library says of kept-alive connections in its answers.
  set_keep_alive_max_count(limits_.requestsPerConnection);
  // Whole seconds, at least one: a headTime of 500 ms would otherwise be cut to 0.
  set_keep_alive_timeout(
      std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.headTime).count()));
}

GatedHttpServer::~GatedHttpServer() { stop(); }

// Returns the port bound, which for port 0 is the one the system chose, or 0 on failure.
int GatedHttpServer::bindTo(const std::string& host, int port) {
  int bound = 0;
  if (port == 0) {
    bound = bind_to_any_port(host);
  } else if (bind_to_port(host, port)) {
    bound = port;
  }
  if (bound <= 0) return 0;
  // The library listens with a backlog of its own, too short for a burst;
  // listening again on the socket only changes the backlog.
  ::listen(svr_sock_, limits_.backlog);
  return bound;
}

bool GatedHttpServer::process_and_close_socket(socket_t socket) {
  SocketHandle owned(socket);
  auto ticket = clients_.admit(peerAddress(socket));
  // Runs on the accepting thread, hence MSG_DONTWAIT: a slow client must not hold up the others.
  if (!ticket) {
    ::send(socket, kTooManyConnections.data(), kTooManyConnections.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return false;
  }
  const int flags = ::fcntl(socket, F_GETFL);
  const int noDelay = 1;
  if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0 ||
      ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0 || !serving_)
    return false;
  // The ticket travels with the socket, so both last as long as the held connection.
  serving_->gate().wait(std::make_unique<HeldConnection>(std::move(owned), std::move(*ticket)));
  return true;
}

void GatedHttpServer::answerOne(std::unique_ptr<HeldConnection> connection, std::size_t headLength) {
  ConnectionStream stream(*connection, limits_, headLength);
  // With a limit of 100, the request that finds answered at 99 is the last.
  const bool last = connection->answered + 1 >= limits_.requestsPerConnection || !serving_ || serving_->stopping();
  bool closed = false;
  // The library calls this once the head is parsed and before it reads the body, so the stream
  // knows in time what to expect.
  const bool answered = process_request(stream, last, closed, [&](httplib::Request& request) {
    const std::optional<std::size_t> length = declaredLength(request);
    if (length && *length > payload_max_length_) stream.refuseBody();
    // A transfer-encoded body has no length known beforehand; with neither header the body is
    // empty.
    stream.expectBody(request.has_header("Transfer-Encoding") ? std::nullopt : std::optional(length.value_or(0)));
  });
  ++connection->answered;
  if (!answered || !serving_) return;
  // Checked before the closing cases: closing a socket with unread input can reset the connection
  // and lose the answer.
  if (stream.bodyUnread()) return serving_->gate().linger(std::move(connection));
  if (closed || last || !stream.reusable()) return;
  serving_->gate().wait(std::move(connection));
}

}  // namespace tevrak::web
