#include "console/interrupt_flag.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "automation/automation_error.h"

namespace tevrak::console {

namespace {

// Touched by the signal handler, so it must be lock-free.
std::atomic<int> interruptCount{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr char kFirstNotice[] =
    "\ninterrupted: stopping the fetches in flight, then printing what was checked (Ctrl-C again to quit now)\n";

extern "C" void onInterrupt(int) {
  if (interruptCount.fetch_add(1) >= 1) ::_exit(130);
  // write(2) is async-signal-safe; a short write is of no consequence.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kFirstNotice, sizeof kFirstNotice - 1);
}

void installHandler(const struct sigaction& action, struct sigaction* previous) {
  if (::sigaction(SIGINT, &action, previous) != 0) {
    throw automation::AutomationError::systemCall("sigaction", errno);
  }
}

}  // namespace

InterruptFlag::InterruptFlag() {
  interruptCount = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep a network wait from failing with EINTR.
  action.sa_flags = SA_RESTART;
  installHandler(action, &previous_);
}

InterruptFlag::~InterruptFlag() { ::sigaction(SIGINT, &previous_, nullptr); }

bool InterruptFlag::raised() const noexcept { return interruptCount.load() > 0; }

}  // namespace tevrak::console
