// AutomationError: the one error type of this project. It carries a status
// code from error_codes.h and a UTF-8 description that callers see (and tests
// compare), so descriptions never hold source locations.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "automation/error_codes.h"
#include "automation/export.h"

namespace tevrak::automation {

class TEVRAK_EXPORT AutomationError : public std::exception {
 public:
  // A code and a description as they came from elsewhere (a status turned
  // back into an error, a library's own code).
  [[nodiscard]] static AutomationError withCode(HResult code, std::string description);

  [[nodiscard]] static AutomationError memberNotFound(std::string_view member);
  [[nodiscard]] static AutomationError unknownName(std::string_view name);
  [[nodiscard]] static AutomationError badParamCount(std::string_view member, std::size_t expected, std::size_t given);
  [[nodiscard]] static AutomationError typeMismatch(std::string_view detail = {});
  [[nodiscard]] static AutomationError objectNotSet();
  [[nodiscard]] static AutomationError objectRequired(std::string_view detail = {});
  [[nodiscard]] static AutomationError subscriptOutOfRange();
  [[nodiscard]] static AutomationError classNotRegistered(std::string_view name);
  [[nodiscard]] static AutomationError notImplemented(std::string_view member);
  [[nodiscard]] static AutomationError noInterface();
  [[nodiscard]] static AutomationError outOfMemory();
  [[nodiscard]] static AutomationError invalidArgument(std::string description);
  [[nodiscard]] static AutomationError failure(std::string description);
  // A failed system call: "CALL: " and strerror's words for error, under
  // code (the generic failure unless the caller has a closer one).
  [[nodiscard]] static AutomationError systemCall(std::string_view call, int error, HResult code = code::kFail);

  HResult code() const noexcept { return code_; }
  const std::string& description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }
  // The one-line form a program prints: "error 0xXXXXXXXX: DESCRIPTION".
  [[nodiscard]] std::string errorLine() const;

 private:
  AutomationError(HResult code, std::string description);

  HResult code_;
  std::string description_;
};

// "0x%08X": how a code is written wherever people read it.
TEVRAK_EXPORT std::string formatCode(HResult code);

// The standard description of a code, used where a status arrives without one.
TEVRAK_EXPORT std::string describeCode(HResult code);

}  // namespace tevrak::automation
