// Which automation errors mean that the component could not be created at
// all (a set-up problem the command reports with its usage exit code).
#pragma once

#include "automation/activation.h"
#include "automation/automation_error.h"

namespace tevrak::tools {

inline bool isActivationFailure(const automation::AutomationError& error) {
  return automation::isActivationFailure(error.code());
}

}  // namespace tevrak::tools
