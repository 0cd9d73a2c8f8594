// Which automation errors mean that the component could not be created at
// all (a set-up problem the command reports with its usage exit code), and
// the words that say so, with what to do about it.
#pragma once

#include <string>
#include <string_view>

#include "automation/activation.h"
#include "automation/automation_error.h"

namespace tevrak::console {

inline bool isActivationFailure(const automation::AutomationError& error) {
  return automation::isActivationFailure(error.code());
}

// "PREFIX: cannot create <the component>: DESCRIPTION", then on a line of
// its own how to register it; without a final newline. prefix is e.g.
// "tevrak call".
std::string activationFailureText(std::string_view prefix, std::string_view description);

}  // namespace tevrak::console
