// InterruptFlag: Ctrl-C for a long command. While one exists, the first
// SIGINT only raises the flag (the command stops what it holds and
// reports), and a second SIGINT ends the process at once with status 130.
// Only one may exist at a time.
#pragma once

#include <csignal>

namespace tevrak::console {

class InterruptFlag {
 public:
  // Installs the handler; throws AutomationError naming sigaction and its
  // failure.
  InterruptFlag();
  // Puts the previous handler back.
  ~InterruptFlag();
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

  // Safe from any thread.
  bool raised() const noexcept;

 private:
  struct sigaction previous_ {};
};

}  // namespace tevrak::console
