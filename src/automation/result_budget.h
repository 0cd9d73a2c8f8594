// ResultBudget: how large the results that our objects build for their
// caller may grow on this thread. A script page sets it to what its heap may
// still take, so that text built natively for the page (a RegExp's Replace
// and Execute, a stream's bytes and text) counts against the page's memory
// as the page's own strings do; without a scope there is no bound. Objects
// check a result's size before or while they build it.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "automation/export.h"

namespace tevrak::automation {

class TEVRAK_EXPORT ResultBudgetScope {
 public:
  // available() gives the bytes that results may still take; called on
  // this thread while the scope lasts.
  explicit ResultBudgetScope(std::function<std::size_t()> available);
  ~ResultBudgetScope();
  ResultBudgetScope(const ResultBudgetScope&) = delete;
  ResultBudgetScope& operator=(const ResultBudgetScope&) = delete;

 private:
  std::function<std::size_t()> available_;
  const ResultBudgetScope* outer_;
  friend std::size_t resultBudget() noexcept;
};

// The bytes a result may take now; the largest size without a scope.
TEVRAK_EXPORT std::size_t resultBudget() noexcept;

// Throws AutomationError (out of memory, naming what and the bound) when a
// result of size bytes is over the budget.
TEVRAK_EXPORT void checkResultSize(std::size_t size, std::string_view what);

}  // namespace tevrak::automation
