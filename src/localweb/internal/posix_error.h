// The error for a failed POSIX call: the call's name and strerror's words.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::localweb::internal {

inline automation::AutomationError posixError(std::string_view call, int error = errno) {
  return automation::AutomationError::systemCall(call, error);
}

}  // namespace tevrak::localweb::internal
