// ExitStatus: what an audit came to, as both programs tell it: the exit
// status of `tevrak audit` and `tevrak demo`, the outcome the server logs.
// Declared in the order in which they win when several apply, the worst
// last: an interrupted audit, then a usage or set-up error, then a failed
// site, then a partner or a change that needs attention.
#pragma once

#include "automation/activation.h"
#include "automation/error_codes.h"

namespace tevrak::session {

enum class ExitStatus {
  Success,
  Attention,        // a partner's verdict or a change that failOn names
  AutomationError,  // a home page or getLinks failed, or Redis went away
  Usage,            // the component cannot be made, the history cannot be used or written
  Interrupted,      // stopped before the end (Ctrl-C), what was done recorded
};

// The worse of two.
constexpr ExitStatus worse(ExitStatus a, ExitStatus b) noexcept { return a < b ? b : a; }

// The process's exit code: 0, 3, 1, 2 and 130 (as a shell reports SIGINT).
constexpr int exitCode(ExitStatus status) noexcept {
  switch (status) {
    case ExitStatus::Success:
      return 0;
    case ExitStatus::Attention:
      return 3;
    case ExitStatus::AutomationError:
      return 1;
    case ExitStatus::Usage:
      return 2;
    case ExitStatus::Interrupted:
      return 130;
  }
  return 1;
}

// What an error that stopped a long command before it could run comes to:
// a component that cannot be created and a refused login (Redis's) are
// set-up, as a bad address is; any other is an automation error.
inline ExitStatus exitStatusOf(automation::HResult failure) noexcept {
  if (automation::isActivationFailure(failure) || failure == automation::code::kAccessDenied) return ExitStatus::Usage;
  return ExitStatus::AutomationError;
}

}  // namespace tevrak::session
