// The per-thread error information that goes with a failed status, as the
// platform keeps it: the boundary that turns an error into a status stores
// the description here, and check() on the other side takes it back. It
// lives in the automation runtime's one shared copy, so a status and its
// description cross library boundaries together.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "automation/automation_error.h"
#include "automation/export.h"

namespace tevrak::automation {

struct ErrorInfo {
  HResult code = code::kOk;
  std::string description;
};

TEVRAK_EXPORT void setErrorInfo(ErrorInfo info) noexcept;
// Takes the stored information away; nullopt when none is stored.
[[nodiscard]] TEVRAK_EXPORT std::optional<ErrorInfo> takeErrorInfo() noexcept;

// The converter at every boundary: call it inside a catch block. An
// AutomationError keeps its code and description, bad_alloc becomes the
// out-of-memory code, anything else the generic failure with its what().
[[nodiscard]] TEVRAK_EXPORT HResult statusFromCurrentException() noexcept;
[[nodiscard]] TEVRAK_EXPORT HResult statusFromException(const std::exception_ptr& error) noexcept;
// An error in hand as its status, with its description stored, without a
// throw.
[[nodiscard]] TEVRAK_EXPORT HResult statusFromError(const AutomationError& error) noexcept;

// The boundary, written once: runs body and returns its status (kOk when
// body returns nothing), or the status of whatever it throws. Every noexcept
// member that a caller reaches through a vtable or an entry point reads
// `return statusOf([&] { ... });`.
template <typename Body>
[[nodiscard]] HResult statusOf(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return code::kOk;
    } else {
      return body();
    }
  } catch (...) {
    return statusFromCurrentException();
  }
}

// The error in flight as an AutomationError, converted as
// statusFromCurrentException() converts it; call it inside a catch block.
[[nodiscard]] TEVRAK_EXPORT AutomationError errorFromCurrentException();

// Turns a failed status back into an AutomationError with the description
// that the thread's error information holds for it.
TEVRAK_EXPORT void throwStatus(HResult status);
inline void check(HResult status) {
  if (failed(status)) throwStatus(status);
}

}  // namespace tevrak::automation
