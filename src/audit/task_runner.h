// TaskRunner: where an audit's call tasks run. The audit submits every task
// of a run and assembles the rows from the answers; the runner decides
// where and when each task runs: the local pool of worker pages with its
// bounds and pace, or workers elsewhere.
#pragma once

#include <functional>

#include "audit/call_tasks.h"

namespace tevrak::audit {

class TaskRunner {
 public:
  using PageDone = std::function<void(PageAnswer)>;
  using MetricDone = std::function<void(MetricAnswer)>;

  virtual ~TaskRunner() = default;

  // Each submitted task's done is called exactly once, from any thread,
  // never concurrently with another done of the same runner. A task that
  // could not run at all is answered with its failure folded in.
  virtual void submit(PageTask task, PageDone done) = 0;
  virtual void submit(MetricTask task, MetricDone done) = 0;

  // Blocks until every submitted task has been answered. A runner may stop
  // taking new tasks when stopRequested answers true (polled now and then);
  // tasks not started are then answered as not run (notRun set).
  virtual void finish(const std::function<bool()>& stopRequested) = 0;
};

}  // namespace tevrak::audit
