/*
 * Answers afresh at each call, from isatty and the environment, so neither function keeps any
 * state of its own.
 */
#include "tools/terminal_check.h"

#include <unistd.h>

#include <cstdlib>

namespace tevrak::tools {

bool isTerminal(int descriptor) noexcept { return ::isatty(descriptor) == 1; }

bool wantsColour() noexcept {
  const char* noColour = std::getenv("NO_COLOR");
  return isTerminal(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

}  // namespace tevrak::tools
