// PagesOnlyRunner: a task runner that sends the page tasks on to another
// runner and answers every search query at once, unasked: an audit whose
// work is only what a link checker's is (the home page, each partner page,
// its robots.txt) plus the back-link check, to be timed beside one.
#pragma once

#include "audit/task_runner.h"
#include "automation/mutex.h"

namespace tevrak::bench {

class PagesOnlyRunner final : public audit::TaskRunner {
 public:
  explicit PagesOnlyRunner(audit::TaskRunner& pages) : pages_(pages) {}

  void submit(audit::PageTask task, PageDone done) override;
  // Answered before it returns, with no value: the query is never made.
  void submit(audit::MetricTask task, MetricDone done) override;
  void finish(const std::function<bool()>& stopRequested) override;

 private:
  audit::TaskRunner& pages_;
  // The answers of both kinds, one at a time, as every runner gives them.
  automation::Mutex doneMutex_;
};

}  // namespace tevrak::bench
