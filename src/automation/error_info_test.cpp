/*
 * Tests both directions of the error boundary: what statusOf makes of each kind of throw, and how
 * check() rebuilds an AutomationError from a status. The two halves meet only in the thread's
 * error information, so each conversion must be followed by a take on the same thread.
 */
#include "automation/error_info.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace tevrak::automation {
namespace {

// What a caller on the other side of the boundary sees: the status, then
// the description that check() would carry back.
struct Seen {
  HResult status;
  std::string description;
};

template <typename Body>
Seen acrossTheBoundary(Body body) {
  const HResult status = statusOf(body);
  // Taking empties the slot, so one case's description cannot show up in the next, even when that
  // one succeeds and stores nothing.
  const std::optional<ErrorInfo> info = takeErrorInfo();
  return {status, info ? info->description : std::string()};
}

TEST(BoundaryTest, EachKindOfFailureBecomesItsStatus) {
  // Within this test the lambda hides the library's check().
  const auto check = [](Seen seen, HResult status, std::string_view description) {
    EXPECT_EQ(seen.status, status) << description;
    EXPECT_EQ(seen.description, description);
  };
  check(acrossTheBoundary([] {}), code::kOk, "");
  // kFalse is nonzero but lacks the high bit, so it passes through as a success.
  check(acrossTheBoundary([] { return code::kFalse; }), code::kFalse, "");
  check(acrossTheBoundary([] { throw AutomationError::typeMismatch("x"); }), code::kTypeMismatch, "Type mismatch: x");
  check(acrossTheBoundary([] { throw std::bad_alloc(); }), code::kOutOfMemory, "Out of memory");
  check(acrossTheBoundary([] { throw std::runtime_error("plain"); }), code::kFail, "plain");
  // An int is no std::exception and has no what(), so the catch-all supplies the text.
  check(acrossTheBoundary([] { throw 42; }), code::kFail, "Unspecified error");
}

TEST(BoundaryTest, AnErrorInHandBecomesAStatusThatCheckTurnsBack) {
  const HResult status = statusFromError(AutomationError::unknownName("Frob"));
  EXPECT_EQ(status, code::kUnknownName);
  try {
    check(status);
    // Reached only if check() returns; FAIL() then records the failure and leaves the test.
    FAIL() << "check() did not throw";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kUnknownName);
    EXPECT_EQ(error.description(), "Unknown name: Frob");
    EXPECT_EQ(error.errorLine(), "error 0x80020006: Unknown name: Frob");
  }
}

}  // namespace
}  // namespace tevrak::automation
