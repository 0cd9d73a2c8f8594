// CaughtSteps: runs the fetcher's steps while it catches every failure.
// A failed step has no effect; its error becomes the most recent failure,
// replacing any earlier one, and the next step runs.
#pragma once

#include <optional>

#include "automation/automation_error.h"
#include "automation/error_info.h"

namespace tevrak::fetch {

class CaughtSteps {
 public:
  template <typename Step>
  void run(Step&& step) {
    try {
      step();
    } catch (...) {
      mostRecent_ = automation::errorFromCurrentException();
    }
  }

  // A step that chooses the way on: a test that fails counts as a match.
  template <typename Test>
  bool test(Test&& test) {
    try {
      return test();
    } catch (...) {
      mostRecent_ = automation::errorFromCurrentException();
      return true;
    }
  }

  bool anyFailed() const noexcept { return mostRecent_.has_value(); }
  const std::optional<automation::AutomationError>& mostRecentFailure() const noexcept { return mostRecent_; }

 private:
  std::optional<automation::AutomationError> mostRecent_;
};

}  // namespace tevrak::fetch
