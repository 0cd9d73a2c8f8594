#include "automation/error_info.h"

#include <new>
#include <utility>

namespace tevrak::automation {

namespace {
thread_local std::optional<ErrorInfo> threadErrorInfo;
}  // namespace

void setErrorInfo(ErrorInfo info) noexcept { threadErrorInfo = std::move(info); }

std::optional<ErrorInfo> takeErrorInfo() noexcept { return std::exchange(threadErrorInfo, std::nullopt); }

// Stores the information for a status; when even that runs out of memory,
// the status becomes the out-of-memory code.
static HResult storeErrorInfo(HResult status, const char* description) noexcept {
  // Copying the description may allocate, and an exception leaving this noexcept function would
  // end the process.
  try {
    threadErrorInfo = ErrorInfo{status, description};
    return status;
  } catch (const std::bad_alloc&) {
    // Clears the slot so that no earlier description stays behind with the new status.
    threadErrorInfo.reset();
    return code::kOutOfMemory;
  }
}

HResult statusFromException(const std::exception_ptr& error) noexcept {
  // Rethrowing lets the catch clauses sort the error by type. bad_alloc must come before
  // std::exception, its base, or it would be reported as kFail.
  try {
    std::rethrow_exception(error);
  } catch (const AutomationError& automationError) {
    return statusFromError(automationError);
  } catch (const std::bad_alloc&) {
    return storeErrorInfo(code::kOutOfMemory, "Out of memory");
  } catch (const std::exception& other) {
    return storeErrorInfo(code::kFail, other.what());
  } catch (...) {
    return storeErrorInfo(code::kFail, "Unspecified error");
  }
}

HResult statusFromError(const AutomationError& error) noexcept { return storeErrorInfo(error.code(), error.what()); }

HResult statusFromCurrentException() noexcept { return statusFromException(std::current_exception()); }

AutomationError errorFromCurrentException() {
  HResult status = statusFromCurrentException();
  std::optional<ErrorInfo> info = takeErrorInfo();
  return AutomationError::withCode(status, info && info->code == status ? std::move(info->description) : std::string());
}

void throwStatus(HResult status) {
  // A description left by an earlier failure with another code is taken and dropped, not attached
  // to this status.
  std::optional<ErrorInfo> info = takeErrorInfo();
  if (info && info->code == status) throw AutomationError::withCode(status, std::move(info->description));
  throw AutomationError::withCode(status, {});
}

}  // namespace tevrak::automation
