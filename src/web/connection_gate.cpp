/*
 * Moves connections through one thread: other threads put them on a locked arrivals list and
 * signal an eventfd, and the loop takes them into a map keyed by socket, reads without blocking,
 * and either hands a connection with a whole head to the ready callback or closes it. Lingering
 * connections take the same path, but their bytes are only counted and thrown away. The mutex
 * guards just the arrivals and the stop flag; the map goes without a lock because the loop alone
 * uses it until stop() has joined the thread.
 */
#include "web/connection_gate.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>

#include "automation/automation_error.h"

namespace tevrak::web {

using automation::AutomationError;

namespace {

const std::string kRequestTimeout = closingAnswer("408 Request Timeout", "The request's head did not come in time.\n");
const std::string kHeadTooLarge =
    closingAnswer("431 Request Header Fields Too Large", "The request's head is too large.\n");
// How often the deadlines are looked at, at least.
constexpr std::chrono::milliseconds kSweep{100};
// How long, and how much, a closing connection is read and dropped.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kLargestDropped = 4 * 1024 * 1024;

// An eventfd adds up its writes, so several wake-ups before a read become one. A write can fail on
// a full counter, but the eventfd is readable then anyway, so the result is ignored.
void wakeUp(int eventFile) noexcept {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(eventFile, &one, sizeof one);
}

}  // namespace

std::string closingAnswer(std::string_view status, std::string_view text) {
  std::string answer = "HTTP/1.1 ";
  answer += status;
  answer += "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: ";
  // Counted in bytes: the 408 text, 40 characters and a newline, gives 41.
  answer += std::to_string(text.size());
  answer += "\r\n\r\n";
  answer += text;
  return answer;
}

ConnectionGate::ConnectionGate(const ConnectionLimits& limits, Ready ready)
    : limits_(limits),
      ready_(std::move(ready)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (!epoll_) throw AutomationError::systemCall("epoll_create1", errno);
  if (!wake_) throw AutomationError::systemCall("eventfd", errno);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_.get();
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &event) != 0)
    throw AutomationError::systemCall("epoll_ctl", errno);
  // Started last, since loop() uses both descriptors from its first turn.
  thread_ = std::thread([this] { loop(); });
}

ConnectionGate::~ConnectionGate() { stop(); }

void ConnectionGate::wait(std::unique_ptr<HeldConnection> connection) { admit(std::move(connection), false); }

void ConnectionGate::linger(std::unique_ptr<HeldConnection> connection) { admit(std::move(connection), true); }

void ConnectionGate::admit(std::unique_ptr<HeldConnection> connection, bool lingering) {
  {
    automation::MutexLock guard(mutex_);
    if (stopping_) return;  // closed as it goes
    connection->lingering = lingering;
    connection->headDeadline = HeldConnection::Clock::now() + (lingering ? kLingerTime : limits_.headTime);
    arrivals_.push_back(std::move(connection));
  }
  wakeUp(wake_.get());
}

// Must not be called from the ready callback, which runs on the thread joined here. Once stopping_
// is set admit() adds nothing more, so clearing the arrivals once after the join is enough.
void ConnectionGate::stop() {
  {
    automation::MutexLock guard(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wakeUp(wake_.get());
  if (thread_.joinable()) thread_.join();
  {
    automation::MutexLock guard(mutex_);
    arrivals_.clear();
  }
  waiting_.clear();
}

void ConnectionGate::loop() {
  epoll_event events[64];
  for (;;) {
    {
      automation::MutexLock guard(mutex_);
      if (stopping_) return;
    }
    const int count = ::epoll_wait(epoll_.get(), events, 64, static_cast<int>(kSweep.count()));
    for (int i = 0; i < count; ++i) {
      if (events[i].data.fd == wake_.get()) {
        std::uint64_t drained = 0;
        [[maybe_unused]] ssize_t read = ::read(wake_.get(), &drained, sizeof drained);
      } else {
        readFrom(events[i].data.fd);
      }
    }
    // New sockets come in only after this batch of events is done, so a socket number that was
    // closed and reused meanwhile is not mistaken for the old connection.
    takeArrivals();
    closeExpired();
  }
}

void ConnectionGate::takeArrivals() {
  std::vector<std::unique_ptr<HeldConnection>> arrived;
  {
    automation::MutexLock guard(mutex_);
    // Swapped out so that the lock is free while connections are handled: the ready callback may
    // call wait(), which takes it.
    arrived.swap(arrivals_);
  }
  for (auto& connection : arrived) {
    const int socket = connection->socket();
    if (connection->lingering) ::shutdown(socket, SHUT_WR);
    waiting_[socket] = std::move(connection);
    // What came behind the last request may be the next one whole.
    if (auto end = waiting_[socket]->lingering ? std::nullopt : waiting_[socket]->headEnd()) {
      dispatch(socket, *end);
      continue;
    }
    epoll_event event{};
    // Edge-triggered: told again only when more arrives, which readFrom()
    // takes until the socket has no more.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = socket;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, socket, &event) != 0) {
      waiting_.erase(socket);
      continue;
    }
    // Bytes that came before it was watched do not make an edge.
    readFrom(socket);
  }
}

void ConnectionGate::readFrom(int socket) {
  auto found = waiting_.find(socket);
  if (found == waiting_.end()) return;
  HeldConnection& connection = *found->second;
  if (connection.lingering) return dropWhatComes(socket, connection);
  char chunk[4096];
  for (;;) {
    // The end is sought before the size is judged, since the unread bytes may be a short head with
    // much behind it. dispatch() and drop() take the connection out of the map, so nothing may use
    // the reference after them.
    if (auto end = connection.headEnd()) return dispatch(socket, *end);
    if (connection.unread().size() >= limits_.largestHead) return drop(socket, kHeadTooLarge);
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      connection.append(std::string_view(chunk, static_cast<std::size_t>(got)));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      return drop(socket, {});  // closed, or failed
    }
  }
}

void ConnectionGate::dropWhatComes(int socket, HeldConnection& connection) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The sign is tested first, so a failed read never reaches the sum. Exactly 4194304 dropped
    // bytes still pass; one more closes the connection.
    if (got <= 0 || (connection.dropped += static_cast<std::size_t>(got)) > kLargestDropped) return drop(socket, {});
  }
}

void ConnectionGate::closeExpired() {
  const auto now = HeldConnection::Clock::now();
  // Under load epoll_wait returns early; this keeps the walk over the whole map to once in 100 ms.
  if (now < nextSweep_) return;
  nextSweep_ = now + kSweep;
  // Collected first, because drop() erases from the map being walked.
  std::vector<int> expired;
  for (const auto& [socket, connection] : waiting_) {
    if (connection->headDeadline <= now) expired.push_back(socket);
  }
  for (int socket : expired) {
    // A connection kept alive that sends nothing more is simply closed.
    const HeldConnection& connection = *waiting_[socket];
    drop(socket, connection.lingering || connection.unread().empty() ? std::string_view() : kRequestTimeout);
  }
}

// The socket must be in the map. It leaves the map and epoll before ready_ gets it, since the
// receiver may hand it back at once. For a socket not yet added to epoll the delete fails, and
// that is ignored.
void ConnectionGate::dispatch(int socket, std::size_t headLength) {
  auto found = waiting_.find(socket);
  std::unique_ptr<HeldConnection> connection = std::move(found->second);
  waiting_.erase(found);
  ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, socket, nullptr);
  ready_(std::move(connection), headLength);
}

void ConnectionGate::drop(int socket, std::string_view answer) {
  // Tried once without waiting, so a client that does not read cannot hold up the gate's thread.
  if (!answer.empty()) ::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, socket, nullptr);
  waiting_.erase(socket);
}

}  // namespace tevrak::web
