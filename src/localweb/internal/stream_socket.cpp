#include "stream_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "descriptor_wait.h"

namespace tevrak::localweb::internal {

namespace {
// How long a graceful close waits for the peer to finish its side.
constexpr std::chrono::milliseconds kLingerLimit{500};

// A write to a peer that has gone raises SIGPIPE unless the call says
// otherwise, and OpenSSL's do not. Blocked on this thread, the signal stays
// pending here and never ends the process.
void blockBrokenPipeOnThisThread() noexcept {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int clampedSize(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }
}  // namespace

StreamSocket::StreamSocket(FileDescriptor descriptor, const StopSignal& stop) noexcept
    : descriptor_(std::move(descriptor)), stop_(stop) {}

bool StreamSocket::waitForTls(int result, bool mayWait) {
  const int error = SSL_get_error(tls_.get(), result);
  clearOpenSslErrors();
  short events = 0;
  if (error == SSL_ERROR_WANT_READ) events = POLLIN;
  if (error == SSL_ERROR_WANT_WRITE) events = POLLOUT;
  if (events == 0 || !mayWait) return false;
  return waitForDescriptor(descriptor_.get(), events, stop_, std::nullopt) == WaitOutcome::Ready;
}

std::size_t StreamSocket::readSome(std::span<char> buffer) {
  if (!isOpen()) return 0;
  if (tls_) {
    // OpenSSL may hold decrypted bytes the socket no longer shows, so it
    // is asked first and the socket waited on only when it wants more.
    for (;;) {
      clearOpenSslErrors();
      const int received = SSL_read(tls_.get(), buffer.data(), clampedSize(buffer.size()));
      if (received > 0) return static_cast<std::size_t>(received);
      if (!waitForTls(received, true)) return 0;
    }
  }
  if (waitForDescriptor(descriptor_.get(), POLLIN, stop_, std::nullopt) != WaitOutcome::Ready) return 0;
  return receivePlain(buffer);
}

std::size_t StreamSocket::readAvailable(std::span<char> buffer) {
  if (!isOpen()) return 0;
  if (tls_) {
    clearOpenSslErrors();
    const int received = SSL_read(tls_.get(), buffer.data(), clampedSize(buffer.size()));
    if (received > 0) return static_cast<std::size_t>(received);
    waitForTls(received, false);
    return 0;
  }
  return receivePlain(buffer);
}

std::size_t StreamSocket::receivePlain(std::span<char> buffer) {
  for (;;) {
    const ssize_t received = ::recv(descriptor_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0 && errno == EINTR) continue;
    return received > 0 ? static_cast<std::size_t>(received) : 0;
  }
}

bool StreamSocket::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!isOpen()) return false;
    if (tls_) {
      clearOpenSslErrors();
      const int sent = SSL_write(tls_.get(), bytes.data(), clampedSize(bytes.size()));
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
      } else if (!waitForTls(sent, true)) {
        return false;
      }
      continue;
    }
    if (waitForDescriptor(descriptor_.get(), POLLOUT, stop_, std::nullopt) != WaitOutcome::Ready) return false;
    const ssize_t sent = ::send(descriptor_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool StreamSocket::startTls(SSL_CTX* context) {
  if (!isOpen() || tls_) return false;
  blockBrokenPipeOnThisThread();
  clearOpenSslErrors();
  SslConnection tls(SSL_new(context));
  const int flags = ::fcntl(descriptor_.get(), F_GETFL);
  // OpenSSL reads and writes the socket itself; non-blocking, it hands each
  // wait back to us, and so to the stop signal.
  if (!tls || SSL_set_fd(tls.get(), descriptor_.get()) != 1 || flags < 0 ||
      ::fcntl(descriptor_.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    clearOpenSslErrors();
    return false;
  }
  tls_ = std::move(tls);
  for (;;) {
    clearOpenSslErrors();
    const int result = SSL_accept(tls_.get());
    if (result == 1) return true;
    if (!waitForTls(result, true)) {
      tls_.reset();
      return false;
    }
  }
}

bool StreamSocket::pause(std::chrono::milliseconds duration) const {
  // Running out the time is the success here; false means the stop signal cut the pause short.
  return waitForDescriptor(-1, 0, stop_, duration) == WaitOutcome::TimedOut;
}

void StreamSocket::drainUntilPeerCloses() {
  std::array<char, 4096> scratch;
  while (readSome(scratch) > 0) {
  }
}

void StreamSocket::endTls() noexcept {
  if (!tls_) return;
  // One try: a peer that is not reading does not hold up the close.
  clearOpenSslErrors();
  SSL_shutdown(tls_.get());
  clearOpenSslErrors();
  tls_.reset();
}

void StreamSocket::closeGracefully() {
  if (!isOpen()) return;
  endTls();
  ::shutdown(descriptor_.get(), SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + kLingerLimit;
  std::array<char, 4096> scratch;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || waitForDescriptor(descriptor_.get(), POLLIN, stop_, left) != WaitOutcome::Ready) break;
    if (receivePlain(scratch) == 0) break;
  }
  descriptor_.reset();
}

void StreamSocket::closeAtOnce() {
  if (!isOpen()) return;
  endTls();
  ::shutdown(descriptor_.get(), SHUT_WR);
  descriptor_.reset();
}

void StreamSocket::closeWithReset() {
  if (!isOpen()) return;
  tls_.reset();
  const linger abortive{1, 0};
  ::setsockopt(descriptor_.get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  descriptor_.reset();
}

}  // namespace tevrak::localweb::internal
