// Which automation errors mean that the component could not be created at
// all (a set-up problem the command reports with its usage exit code).
#pragma once

#include "automation/automation_error.h"

namespace tevrak::tools {

inline bool isActivationFailure(const automation::AutomationError& error) {
  namespace code = automation::code;
  switch (error.code()) {
    case code::kClassNotRegistered:
    case code::kInvalidClassString:
    case code::kModuleNotFound:
    case code::kProcedureNotFound:
    case code::kClassNotAvailable:
    case code::kRegistryReadFailed: return true;
    default: return false;
  }
}

}  // namespace tevrak::tools
