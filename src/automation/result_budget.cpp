/*
 * Keeps a chain of budget scopes for each thread, asks the innermost one for the bytes left, and
 * turns a result over that bound into an out-of-memory error.
 */
#include "automation/result_budget.h"

#include <limits>
#include <string>

#include "automation/automation_error.h"

namespace tevrak::automation {

namespace {
thread_local const ResultBudgetScope* current = nullptr;
}

ResultBudgetScope::ResultBudgetScope(std::function<std::size_t()> available)
    : available_(std::move(available)), outer_(current) {
  current = this;
}

// Scopes must end in reverse order on the thread that made them, or current would point to the
// wrong one.
ResultBudgetScope::~ResultBudgetScope() { current = outer_; }

std::size_t resultBudget() noexcept {
  if (!current) return std::numeric_limits<std::size_t>::max();
  try {
    return current->available_();
  } catch (...) {
    // A failing callback leaves no room: only an empty result still passes.
    return 0;
  }
}

namespace {

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes < kMiB) return std::to_string(bytes) + " bytes";
  // Rounds down: 1572864 bytes reads as "1 MiB".
  return std::to_string(bytes / kMiB) + " MiB";
}

}  // namespace

void checkResultSize(std::size_t size, std::string_view what) {
  const std::size_t budget = resultBudget();
  if (size <= budget) return;
  throw AutomationError::withCode(code::kOutOfMemory, std::string(what) + " would take more than the " +
                                                          sizeText(budget) + " of memory its caller may still use");
}

}  // namespace tevrak::automation
