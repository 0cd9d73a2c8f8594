/*
 * Reads, writes and closes a connected socket so that a raised stop signal ends any wait. Blocking
 * happens in waitForDescriptor, while recv and send are told not to block. The closing methods
 * differ in how much they do for data still under way.
 */
#include "stream_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

#include "descriptor_wait.h"

namespace tevrak::localweb::internal {

namespace {
// How long a graceful close waits for the peer to finish its side.
constexpr std::chrono::milliseconds kLingerLimit{500};
}  // namespace

StreamSocket::StreamSocket(FileDescriptor descriptor, const StopSignal& stop) noexcept
    : descriptor_(std::move(descriptor)), stop_(stop) {}

std::size_t StreamSocket::readSome(std::span<char> buffer) {
  if (!isOpen() || waitForDescriptor(descriptor_.get(), POLLIN, stop_, std::nullopt) != WaitOutcome::Ready) return 0;
  return readAvailable(buffer);
}

std::size_t StreamSocket::readAvailable(std::span<char> buffer) {
  if (!isOpen()) return 0;
  for (;;) {
    const ssize_t received = ::recv(descriptor_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0 && errno == EINTR) continue;
    // Zero stands for end of stream, an error, or nothing to read right now.
    return received > 0 ? static_cast<std::size_t>(received) : 0;
  }
}

bool StreamSocket::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!isOpen() || waitForDescriptor(descriptor_.get(), POLLOUT, stop_, std::nullopt) != WaitOutcome::Ready) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = ::send(descriptor_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      // The socket may refuse data even after poll reported room, so this goes back to waiting.
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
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

void StreamSocket::closeGracefully() {
  if (!isOpen()) return;
  ::shutdown(descriptor_.get(), SHUT_WR);
  // Fixed once, so a peer that keeps sending gets 500 ms in total, not per read.
  const auto deadline = std::chrono::steady_clock::now() + kLingerLimit;
  std::array<char, 4096> scratch;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || waitForDescriptor(descriptor_.get(), POLLIN, stop_, left) != WaitOutcome::Ready) break;
    if (readAvailable(scratch) == 0) break;
  }
  descriptor_.reset();
}

void StreamSocket::closeAtOnce() {
  if (!isOpen()) return;
  ::shutdown(descriptor_.get(), SHUT_WR);
  descriptor_.reset();
}

void StreamSocket::closeWithReset() {
  if (!isOpen()) return;
  // Lingering on with a time of zero makes close discard unsent data and send a reset, so it must
  // be set before the descriptor is released.
  const linger abortive{1, 0};
  ::setsockopt(descriptor_.get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  descriptor_.reset();
}

}  // namespace tevrak::localweb::internal
